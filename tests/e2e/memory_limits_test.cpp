// Runs under a memory limit end with a message and a status, never an
// abort: threads the system will not start mean fewer workers, and memory
// that runs out ends the run with its line, nothing left behind.
#include <sys/stat.h>

#include "tests/e2e/tlbx_fixture.h"

namespace e2e {
namespace {

// Builds a source tree and one save set with no limit in force, then runs backup, restore,
// compare, test and view through a shell that caps its address space before it execs the binary.
// Each run may succeed or end with status 1; the messages, the temporary directory and the restore
// target are checked after either. The cases share set/S as input, and extraEnv_ points TMPDIR at
// a directory the test can inspect.
const char kOutOfMemory[] = "メモリが不足したため処理を続けられません";
const char kStopped[] = "ユーザー要求またはエラーなどの理由で処理は中止されました";

TEST_F(TlbxTest, AMemoryLimitEndsARunWithAMessageNeverAnAbort) {
  for (int k = 0; k < 120; ++k) WriteAll(C("src/f" + std::to_string(k) + ".txt"), TextBytes(150000, k));
  WriteAll(C("src/big.bin"), TextBytes(6 << 20, 99));
  ASSERT_EQ(Run({"backup", C("set/S").string(), C("src").string()}).status, 0);
  const char* binary = getenv("TLBX_BINARY");
  ASSERT_NE(binary, nullptr);
  const fs::path temp = Root() / "tmp";
  fs::create_directories(temp);
  extraEnv_ = {"TMPDIR=" + temp.string()};
  struct Case {
    const char* label;
    std::vector<std::string> args;
    const char* limitKiB;
  } cases[] = {
      {"backup, 15 threads, 100 MB", {"backup", "--threads", "15", C("set/B").string(), C("src").string()}, "100000"},
      {"backup, 15 threads, 60 MB", {"backup", "--threads", "15", C("set/B").string(), C("src").string()}, "60000"},
      {"backup, dictionary, 15 threads, 60 MB",
       {"backup", "--threads", "15", "--speed", C("set/B").string(), C("src").string()}, "60000"},
      {"restore, 15 threads, 100 MB", {"restore", "--threads", "15", C("set/S").string(), C("dest").string()}, "100000"},
      {"restore, 15 threads, 40 MB", {"restore", "--threads", "15", C("set/S").string(), C("dest").string()}, "40000"},
      {"compare, every core, 100 MB", {"compare", C("set/S").string(), C("").string()}, "100000"},
      {"compare, every core, 40 MB", {"compare", C("set/S").string(), C("").string()}, "40000"},
      {"test, 40 MB", {"test", C("set/S").string()}, "40000"},
      {"view, 40 MB", {"view", C("set/S").string()}, "40000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(C("dest"));
    // The word after the script becomes $0 and the rest "$@", so arguments reach the binary
    // without being quoted again. ulimit -v counts KiB: "100000" is 102,400,000 bytes. The exec
    // keeps the limit and makes the status that of the binary, not of the shell.
    std::vector<std::string> words = {"/bin/sh", "-c", std::string("ulimit -v ") + c.limitKiB + "; exec \"$0\" \"$@\"",
                                      binary, "--batch"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    const RunResult r = RunProgram(words);
    // Whether a run fits under its limit may depend on the machine, so success passes too.
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << "\n" << r.out << r.err;
    EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << r.err;
    if (r.status == 1) {
      EXPECT_EQ(r.Count(kOutOfMemory), 1) << r.out << r.err;
      EXPECT_EQ(r.Count(kStopped), 1) << r.out;
    }
    // The directory is not emptied between cases, so a file left by one case fails the later ones
    // as well.
    EXPECT_TRUE(fs::is_empty(temp)) << "temporary files left";
    if (fs::exists(C("dest"))) {
      for (const auto& e : fs::recursive_directory_iterator(C("dest")))
        EXPECT_EQ(e.path().filename().string().find(".TLBX"), std::string::npos) << e.path();
    }
  }
  extraEnv_.clear();
}

}  // namespace
}  // namespace e2e
