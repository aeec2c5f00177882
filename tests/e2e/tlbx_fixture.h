// Runs the tlbx program over temporary trees: a settings folder with a
// drive table, C: over <root>/c, and helpers to make and compare trees.
#pragma once
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/engine_test.h"

// Gives each test a temporary root with C: at root/c and the settings folder at root/home, and
// starts programs there with an environment built from scratch. SetUp fills the drive map and
// writes TLBX32.INI from it; a test that changes extraIni_ has to call WriteIni before its next
// run, while batch_, cwd_ and extraEnv_ are read when a program is started. Run puts the binary
// named by TLBX_BINARY before the arguments and hands over to RunProgram, which waits for the
// child and returns its status and both output streams. The free functions make repeatable file
// contents and compare trees.
extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

struct RunResult {
  // Stays -1 when the program was not started, a value no exit status can have.
  int status = -1;
  std::string out;
  std::string err;
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Counts lines, not occurrences: a line that holds the text twice adds 1.
  int Count(const std::string& text) const {
    int n = 0;
    for (const std::string& l : Lines()) n += l.find(text) != std::string::npos;
    return n;
  }
};

inline std::string ReadAll(const fs::path& p) {
  // A file that cannot be opened reads as an empty string, so callers cannot tell a missing file
  // from an empty one.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string RandomBytes(size_t n, uint32_t seed) {
  // The C++ standard fixes the sequence of mt19937, so a seed gives the same bytes with each
  // standard library.
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

inline std::string TextBytes(size_t n, uint32_t seed) {
  static const char* words[] = {"backup ", "volume ", "the ", "save ", "set ", "index ",
                                "restore ", "check ", "code\n", "data ", "of ", "file "};
  std::mt19937 gen(seed);
  std::string s;
  while (s.size() < n) s += words[gen() % 12];
  // The loop adds whole words and may overshoot: for n = 10, two times "restore " makes 16 bytes,
  // cut here to 10.
  s.resize(n);
  return s;
}

class TlbxTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root_ = RootPath();
    fs::create_directories(root_ / "c");
    drives_["C"] = (root_ / "c").string();
    WriteIni();
  }

  // Adds a drive (value as in [Drives]: "/dir", "/dir,size=N") and rewrites
  // TLBX32.INI.
  void SetDrive(const std::string& letter, const std::string& value) {
    drives_[letter] = value;
    WriteIni();
  }
  void WriteIni() {
    std::string ini = "[Drives]\r\n";
    for (auto& [letter, value] : drives_) ini += letter + "=" + value + "\r\n";
    // extraIni_ lands behind the drive lines, so it has to open with a section header of its own
    // or its lines would count as drives.
    WriteAll(root_ / "home" / "TLBX32.INI", ini + extraIni_);
  }

  fs::path C(const std::string& rel = "") const { return root_ / "c" / rel; }
  const fs::path& Root() const { return root_; }

  RunResult Run(const std::vector<std::string>& args) {
    const char* binary = getenv("TLBX_BINARY");
    if (binary == nullptr) {
      ADD_FAILURE() << "TLBX_BINARY is not set";
      return RunResult{};
    }
    std::vector<std::string> words = {binary};
    if (batch_) words.push_back("--batch");
    words.insert(words.end(), args.begin(), args.end());
    return RunProgram(words);
  }

  // Runs words[0] with the settings folder and environment of the tests.
  RunResult RunProgram(std::vector<std::string> words) {
    RunResult r;
    fs::path outFile = root_ / "stdout.txt", errFile = root_ / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A program that reads its input meets end of file at once instead of waiting for a terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // With files in place of pipes the child cannot block on a full pipe while the parent sits in
    // waitpid.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!cwd_.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd_.c_str());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"TALLYBOX_HOME=" + (root_ / "home").string(), "TZ=UTC",
                                    "LANG=C.UTF-8", "PATH=/usr/bin:/bin"};
    if (const char* tmp = getenv("TMPDIR")) env.push_back(std::string("TMPDIR=") + tmp);
    // An extra NAME=VALUE takes the place of the default one of that name.
    for (const std::string& extra : extraEnv_) {
      // The name keeps its '=', so "LANG=" replaces LANG=C.UTF-8 but leaves a LANGUAGE=ja alone.
      const std::string name = extra.substr(0, extra.find('=') + 1);
      std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
      env.push_back(extra);
    }
    // The pointers are taken once env is complete, since a later push_back could move the strings.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid;
    // posix_spawn does not search PATH, so words[0] must be a path; it returns the error number
    // itself.
    int rc = posix_spawn(&pid, words[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      ADD_FAILURE() << "cannot start " << words[0];
      return r;
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // Death by a signal is reported as a shell does it: SIGKILL (9) gives 137.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = ReadAll(outFile);
    r.err = ReadAll(errFile);
    return r;
  }

  std::string extraIni_;
  // For the runs that follow: no --batch word, the working directory, more
  // environment ("NAME=VALUE").
  bool batch_ = true;
  std::string cwd_;
  std::vector<std::string> extraEnv_;

 private:
  fs::path root_;
  std::map<std::string, std::string> drives_;
};

// Every regular file and directory below dir, by relative path, with its
// bytes (directories map to "/").
inline std::map<std::string, std::string> TreeContents(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    // Paths relative to dir let trees under different roots be compared.
    std::string rel = fs::relative(e.path(), dir).string();
    out[rel] = e.is_directory() ? "/" : ReadAll(e.path());
  }
  return out;
}

// Names must agree; contents are compared without printing them whole.
inline void ExpectSameTree(const std::map<std::string, std::string>& actual,
                           const std::map<std::string, std::string>& expected) {
  std::vector<std::string> a, e;
  for (auto& [k, v] : actual) a.push_back(k);
  for (auto& [k, v] : expected) e.push_back(k);
  // Maps iterate in key order, so both lists are sorted and a missing or extra name shows up here.
  EXPECT_EQ(a, e);
  for (auto& [k, v] : expected) {
    auto it = actual.find(k);
    if (it != actual.end()) { EXPECT_TRUE(it->second == v) << k << " differs"; }
  }
}

}  // namespace e2e
