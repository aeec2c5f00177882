// A restore on one thread and on many gives the same lines, the same
// files (bytes, times, modes), the same questions and the same result:
// every codec, a damaged entry in the middle, several volumes, questions
// answered per entry, a decoding failure and a stop in the middle.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>

#include <map>
#include <memory>
#include <tuple>

#include "compression/dict_memory.h"
#include "compression/dict_state.h"
#include "compression/lzss_memory.h"
#include "compression/lzss_state.h"
#include "inspect/index_list.h"
#include "inspect/index_list_commands.h"
#include "inspect/index_list_run.h"
#include "platform/destination_directory.h"
#include "platform/file_faults.h"
#include "restore/index_restore_worker.h"
#include "restore/restore_run.h"
#include "shell/message_ids.h"
#include "tests/inspect/reader_fixture.h"

namespace reader_test {
namespace {

using Lines = std::vector<std::string>;

size_t OpenDescriptors() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

std::string Noise(size_t n, uint32_t seed) {
  std::string s(n, 0);
  for (auto& c : s) {
    seed = seed * 1103515245 + 12345;
    c = static_cast<char>(seed >> 23);
  }
  return s;
}

std::string Text(size_t n, uint32_t seed) {
  static const char* words[] = {"save ", "set ", "volume ", "restore ", "check ", "code\n"};
  std::string s;
  while (s.size() < n) {
    seed = seed * 1103515245 + 12345;
    s += words[(seed >> 16) % 6];
  }
  s.resize(n);
  return s;
}

FileEntry Encoded(const std::string& name, const std::string& content, uint16_t method, int64_t plus) {
  FileEntry e;
  e.name = name;
  e.size = static_cast<uint32_t>(content.size());
  e.method = method;
  e.lastWrite = When(plus);
  const auto* p = reinterpret_cast<const uint8_t*>(content.data());
  if (method == 0) {
    e.data.assign(content.begin(), content.end());
  } else if (method == 1) {
    auto state = std::make_unique<LzssEncoderState>();
    LzssEncodeBuffer(*state, p, e.size, &e.data);
  } else {
    auto state = std::make_unique<DictState>();
    DictEncodeBuffer(*state, p, e.size, &e.data);
  }
  return e;
}

// Entries of every method and size in three directories; entry 7 (the
// dictionary one in D2) carries a wrong check code.
SaveSetBytes MixedSet() {
  SaveSetBytes set;
  set.Header().Dir("C:\\D1");
  int k = 0;
  for (const char* dir : {"C:\\D1\\", "C:\\D2\\", "C:\\D2\\SUB\\"}) {
    if (k) set.Dir(std::string(dir, std::strlen(dir) - 1));
    const std::string base(dir);
    set.File(Encoded(base + "EMPTY", "", 0, k));
    set.File(Encoded(base + "S.BIN", Noise(70000 + 1000 * k, 10 + k), 0, k + 1));
    FileEntry lz = Encoded(base + "L.TXT", Text(90000 + k, 20 + k), 1, k + 2);
    set.File(lz);
    FileEntry dict = Encoded(base + "D.TXT", Text(50000 + k, 30 + k), 2, k + 3);
    if (k == 3) dict.checkCode = 0x1234;
    set.File(dict);
    set.File(Encoded(base + "TINY", "t" + std::to_string(k), 1, k + 4));
    k += 3;
  }
  FileEntry ro = Encoded("C:\\D1\\RO.TXT", Text(3000, 7), 2, 9);
  ro.attributes = 0x21;
  set.File(ro);
  return set;
}

struct FileState {
  std::string bytes;
  int64_t mtime;
  mode_t mode;
  bool operator==(const FileState& o) const {
    return std::tie(bytes, mtime, mode) == std::tie(o.bytes, o.mtime, o.mode);
  }
};
using Tree = std::map<std::string, FileState>;

struct Outcome {
  int result;
  Lines lines;
  Lines boxes;
  Tree tree;
};

// The paths whose state differs between two trees.
std::string Differences(const Tree& a, const Tree& b) {
  std::string out;
  for (const auto& [path, state] : a) {
    auto it = b.find(path);
    if (it == b.end())
      out += path + " only in the first; ";
    else if (!(it->second == state))
      out += path + " differs (" + std::to_string(state.mtime) + " " + std::to_string(state.mode) + " against " +
             std::to_string(it->second.mtime) + " " + std::to_string(it->second.mode) + "); ";
  }
  for (const auto& [path, state] : b)
    if (!a.count(path)) out += path + " only in the second; ";
  return out;
}

class RestoreThreadsTest : public ReaderTest {
 protected:
  Tree Snapshot() const {
    Tree tree;
    for (const auto& e : fs::recursive_directory_iterator(root_ / "out")) {
      struct stat st {};
      EXPECT_EQ(lstat(e.path().c_str(), &st), 0);
      const std::string rel = fs::relative(e.path(), root_ / "out").string();
      tree[rel] = FileState{S_ISREG(st.st_mode) ? Read(e.path()) : std::string("(dir)"),
                            S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_mtim.tv_sec) : 0, st.st_mode};
    }
    return tree;
  }
  // One run with the given threads over the set written before; prepare
  // sets up the destination and the host's answers.
  Outcome Run(int threads, const std::function<void(TestHost&)>& prepare, bool index = false) {
    fs::remove_all(root_ / "out");
    fs::create_directories(root_ / "out");
    TestHost host;
    LoadAbortRequest = 0;
    if (prepare) prepare(host);
    // Each box with the number of lines shown before it.
    Lines boxes;
    host.OnBox([&](const std::string& text) { boxes.push_back(std::to_string(host.InfoLines().size()) + " " + text); });
    const ScopedThreads scoped(threads, restoreRun_);
    restoreRun_ = RestoreRunRecord{nullptr, &TheRestoreJob, 0, 0, 0, RunThreadCount()};
    Outcome o;
    o.result = index ? IndexRestoreWorker(&restoreRun_) : FullRestoreWorker(&restoreRun_);
    o.lines = host.InfoLines();
    o.boxes = boxes;
    o.tree = Snapshot();
    return o;
  }
  // The same outcome with 2 threads and with every core as with one.
  void ExpectSameOnEveryCount(const std::function<void(TestHost&)>& prepare, int expectedResult,
                              bool index = false) {
    const Outcome one = Run(1, prepare, index);
    EXPECT_EQ(one.result, expectedResult);
    for (int threads : {2, 0}) {
      SCOPED_TRACE(threads);
      const Outcome many = Run(threads, prepare, index);
      EXPECT_EQ(many.result, one.result);
      EXPECT_EQ(many.lines, one.lines);
      EXPECT_EQ(many.boxes, one.boxes);
      EXPECT_EQ(Differences(many.tree, one.tree), "");
      for (const auto& [path, state] : many.tree) EXPECT_EQ(path.find(".TLBX"), std::string::npos) << path;
    }
  }
};

TEST_F(RestoreThreadsTest, EveryCodecAndADamagedEntryGiveTheLinesAndFilesOfOneThread) {
  struct Case {
    const char* what;
    uint32_t flags;
    std::vector<size_t> cuts;  // volume ends
  } cases[] = {
      {"one volume", 0, {}},
      {"three volumes, cut inside data", 0, {100000, 230000}},
      {"all directories made, flat", RJ_MAKE_DIRECTORIES, {150000}},
      {"flat: the same names one after another", RJ_NO_DIRECTORIES, {}},
      {"archive bit set", RJ_SET_ARCHIVE, {}},
  };
  const SaveSetBytes set = [] {
    SaveSetBytes s = MixedSet();
    s.End();
    return s;
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSet(set, c.cuts);
    TheRestoreJob.flags = RJ_NO_WAIT_FIRST_MEDIUM | c.flags;
    ExpectSameOnEveryCount(nullptr, 1);
    const Outcome o = Run(0, nullptr);
    EXPECT_EQ(restoreRun_.mismatches, 1u);
    EXPECT_EQ(o.lines[o.lines.size() - 1], A("処理は正常に終了しました"));
  }
}

TEST_F(RestoreThreadsTest, AnIndexRestoreOfEveryOtherEntryOverVolumesIsTheSameOnEveryCount) {
  SaveSetBytes set = MixedSet();
  set.End();
  WriteSet(set, {120000, 260000});
  TheRestoreJob.flags = RJ_NO_WAIT_FIRST_MEDIUM;
  ASSERT_EQ(CreateIndexWorker(&viewRun_), 1);
  int k = 0;
  for (IndexEntry* e = IndexListFirst(); e; e = e->next.get()) e->selected = (k++ % 2) ? 1 : 0;
  LinkIndexListToSaveSet(TheRestoreJob.saveSetName);
  TheRestoreJob.flags = RJ_INDEX_RESTORE | RJ_NO_WAIT_FIRST_MEDIUM;
  ExpectSameOnEveryCount(nullptr, 1, true);
  EXPECT_EQ(Run(0, nullptr, true).lines.size(), 2u + 8u);  // the start, 8 of 16 entries, the end
}

TEST_F(RestoreThreadsTest, QuestionsAreAskedInEntryOrderAndAnsweredPerEntry) {
  SaveSetBytes set = MixedSet();
  set.End();
  WriteSet(set);
  struct Case {
    const char* what;
    uint32_t flags;
    std::vector<int> answers;
  } cases[] = {
      {"overwrite: yes, no, yes, no", RJ_ASK_OVERWRITE, {IDYES, IDNO, IDYES, IDNO}},
      {"overwrite answered no unasked", RJ_ASK_OVERWRITE | RJ_ANSWER_NO, {}},
      {"new files: no, yes", RJ_ASK_NEW, {IDNO, IDYES}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TheRestoreJob.flags = RJ_NO_WAIT_FIRST_MEDIUM | c.flags;
    ExpectSameOnEveryCount(
        [&](TestHost& host) {
          // Files already there, with a time of their own so that runs
          // in different seconds compare equal.
          for (const char* old : {"D1/S.BIN", "D1/D.TXT", "D2/L.TXT", "D2/SUB/TINY"}) {
            PutHostFile(std::string("out/") + old, std::string("old ") + old);
            struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, Out(old).c_str(), times, 0), 0);
          }
          for (int a : c.answers) host.QueueBoxAnswer(a);
          host.SetDefaultBoxAnswer(IDYES);
        },
        1);
  }
}

TEST_F(RestoreThreadsTest, AFailingEntryInTheMiddleEndsTheRunWithNothingOfTheEntriesBehindIt) {
  // A dictionary code that is not yet defined: the entry cannot be expanded.
  SaveSetBytes set;
  set.Header();
  set.File(Encoded("C:\\A\\1.TXT", Text(40000, 1), 1, 0));
  set.File(Encoded("C:\\A\\2.TXT", Text(40000, 2), 2, 1));
  FileEntry bad = Encoded("C:\\A\\3.TXT", Text(40000, 3), 2, 2);
  bad.data[0] = 0xFF;
  bad.data[1] = 0xFF;
  set.File(bad);
  for (int k = 4; k < 40; ++k) set.File(Encoded("C:\\A\\" + std::to_string(k) + ".TXT", Text(9000, k), k % 3, k));
  set.End();
  WriteSet(set);
  TheRestoreJob.flags = RJ_NO_WAIT_FIRST_MEDIUM;
  ExpectSameOnEveryCount(nullptr, 2);
  const Outcome o = Run(0, nullptr);
  EXPECT_EQ(o.tree.count("A/1.TXT"), 1u);
  EXPECT_EQ(o.tree.count("A/3.TXT"), 0u);
  EXPECT_EQ(o.tree.count("A/4.TXT"), 0u);
}

// An entry that cannot be expanded ends the run before the next
// directory is made, on any number of threads: the directory of an entry
// the run does not reach is not left behind.
TEST_F(RestoreThreadsTest, AFailingEntryLeavesNoDirectoryOfTheEntriesBehindIt) {
  SaveSetBytes set;
  set.Header().Dir("C:\\A");
  FileEntry bad = Encoded("C:\\A\\X", Text(40000, 3), 2, 0);
  bad.data[0] = 0xFF;
  bad.data[1] = 0xFF;
  set.File(bad);
  set.Dir("C:\\B");
  set.File(Encoded("C:\\B\\Y", Text(40000, 4), 2, 1));
  set.End();
  WriteSet(set);
  for (uint32_t flags : {0u, static_cast<uint32_t>(RJ_MAKE_DIRECTORIES)}) {
    SCOPED_TRACE(flags ? "every directory made" : "directories made for their files");
    TheRestoreJob.flags = RJ_NO_WAIT_FIRST_MEDIUM | flags;
    ExpectSameOnEveryCount(nullptr, 2);
    const Outcome o = Run(15, nullptr);
    EXPECT_EQ(o.result, 2);
    EXPECT_EQ(o.tree.count("A"), 1u);
    EXPECT_EQ(o.tree.count("B"), 0u);
    EXPECT_EQ(o.tree.count("B/Y"), 0u);
  }
}

// The workers write the files ahead; a file that cannot be created or
// written fails the run at that entry, with the lines and files of one
// thread: its own failure said at its turn, a full disk tried again by the
// run thread once the files written ahead of it are given back, nothing
// of the entries behind it left, on disk or open.
TEST_F(RestoreThreadsTest, AFileThatCannotBeWrittenEndsTheRunAtItsEntryOnEveryCount) {
  SaveSetBytes set;
  set.Header();
  for (int k = 0; k < 30; ++k)
    set.File(Encoded("C:\\W\\" + std::to_string(k) + ".TXT", k % 2 ? Text(3000 + k, k) : Noise(2000, k), k % 3, k));
  set.End();
  WriteSet(set);
  const struct {
    const char* what;
    FileFault fault;
    size_t restored;  // the entries before the failing one
  } cases[] = {
      {"a write error", {FileOperation::kWrite, 1, EIO, "/W/17.TXT", false}, 17},
      {"a full disk", {FileOperation::kWrite, 1, ENOSPC, "/W/17.TXT", true}, 17},
      {"a file that cannot be created", {FileOperation::kOpen, 1, EACCES, "/W/11.TXT", false}, 11},
      {"no room for a new file", {FileOperation::kOpen, 1, ENOSPC, "/W/12.TXT", true}, 12},
  };
  TheRestoreJob.flags = RJ_NO_WAIT_FIRST_MEDIUM;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t descriptors = OpenDescriptors();
    ExpectSameOnEveryCount(
        [&](TestHost&) {
          ClearFileFaultsForTesting();
          AddFileFaultForTesting(c.fault);
        },
        2);
    ClearFileFaultsForTesting();
    EXPECT_EQ(OpenDescriptors(), descriptors);
    const Outcome one = Run(1, [&](TestHost&) { AddFileFaultForTesting(c.fault); });
    ClearFileFaultsForTesting();
    EXPECT_EQ(one.tree.size(), 1u + c.restored);  // the directory and the files before it
    EXPECT_EQ(one.lines.size(), 1u + c.restored + 2u);  // the start, their lines, the failure, the end
  }
}

// Where the stop falls depends on how far the threads got; whatever the
// entry, the run ends as one thread stopped at that entry ends: the lines
// of the entries before it, the stopped line, their files and nothing else.
TEST_F(RestoreThreadsTest, AStopInTheMiddleEndsAsOneThreadStoppedAtThatEntry) {
  SaveSetBytes set;
  set.Header();
  std::vector<std::string> names;
  for (int k = 0; k < 60; ++k) {
    names.push_back("C:\\S\\" + std::to_string(k));
    set.File(Encoded(names.back(), k % 2 ? Text(150000, k) : Noise(140000, k), k % 3, k));
  }
  set.End();
  WriteSet(set);
  TheRestoreJob.flags = RJ_NO_WAIT_FIRST_MEDIUM;
  const Outcome whole = Run(1, nullptr);
  ASSERT_EQ(whole.result, 1);
  // Files in the making are unnamed, or named (where the file system has
  // no unnamed files) and removed: nothing of them stays, on disk or open.
  for (const auto& [threads, at, unnamed] :
       {std::tuple{1, 5, true}, {1, 40, true}, {2, 5, true}, {2, 40, true}, {0, 5, true}, {0, 40, true},
        {1, 40, false}, {0, 40, false}}) {
    {
      SCOPED_TRACE(std::to_string(threads) + " threads, stop at progress call " + std::to_string(at) +
                   (unnamed ? ", unnamed files" : ", named files"));
      SetUnnamedFilesForTesting(unnamed);
      const size_t descriptors = OpenDescriptors();
      const Outcome o = Run(threads, [&](TestHost& host) {
        host.QueueBoxAnswer(IDYES);
        host.RaiseAbortAt(StatDialog::kLoad, at, TestHost::Call::kStatProgress);
      });
      SetUnnamedFilesForTesting(true);
      EXPECT_EQ(OpenDescriptors(), descriptors);
      EXPECT_EQ(o.result, 2);
      ASSERT_GE(o.lines.size(), 2u);
      EXPECT_EQ(o.lines.back(), A("ユーザー要求またはエラーなどの理由で処理は中止されました"));
      const size_t done = o.lines.size() - 2;  // the start line and the stopped line aside
      ASSERT_LT(done, names.size());
      if (threads == 1) { EXPECT_GT(done, 0u); }
      EXPECT_EQ(Lines(o.lines.begin(), o.lines.end() - 1), Lines(whole.lines.begin(), whole.lines.begin() + 1 + done));
      Tree expected;
      for (size_t k = 0; k < done; ++k) {
        const std::string rel = "S/" + std::to_string(k);
        expected[rel] = whole.tree.at(rel);
      }
      expected["S"] = whole.tree.at("S");
      EXPECT_TRUE(o.tree == expected) << o.tree.size() << " entries against " << expected.size();
    }
  }
}

}  // namespace
}  // namespace reader_test
