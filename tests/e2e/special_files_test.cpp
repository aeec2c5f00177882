// A FIFO where a run expects one of its own files (a volume, the archive
// state, its lock, a schedule's unit) never hangs tlbx: it is refused as
// what it is, or passed over, and the run ends.
#include <sys/stat.h>

#include "tests/e2e/tlbx_fixture.h"

namespace e2e {
namespace {

TEST_F(TlbxTest, AFifoInPlaceOfAFileOfTheRunNeverHangsIt) {
  WriteAll(C("D/X"), "abc");
  const std::string set = C("set/S").string();
  ASSERT_EQ(Run({"backup", set, C("D").string()}).status, 0);
  fs::create_directories(Root() / "units");
  struct Case {
    const char* label;
    fs::path fifo;
    std::vector<std::string> args;
    int status;
    const char* says;  // a text of the output, or null
  } cases[] = {
      {"volume 1 of an append", C("set/S.001"), {"backup", "--append", set, C("D").string()}, 1,
       "通常のファイルではないため、ボリュームとして書き込めません"},
      {"the archive state", Root() / "home" / "archive.state", {"backup", set, C("D").string()}, 0, nullptr},
      {"the archive state's lock", Root() / "home" / "archive.lock", {"backup", set, C("D").string()}, 0,
       "アーカイブビットをリセットできません"},
      {"a schedule's timer unit", Root() / "units" / "tallybox-x.timer",
       {"schedule", "list", "--unit-dir", (Root() / "units").string()}, 0, nullptr},
  };
  const char* binary = getenv("TLBX_BINARY");
  ASSERT_NE(binary, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path kept = c.fifo.string() + ".kept";
    if (fs::exists(c.fifo)) fs::rename(c.fifo, kept);
    ASSERT_EQ(mkfifo(c.fifo.c_str(), 0600), 0);
    std::vector<std::string> words = {"/usr/bin/timeout", "60", binary, "--batch"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    const RunResult r = RunProgram(words);
    EXPECT_NE(r.status, 124) << "hung";
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    if (c.says != nullptr) {
      EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    }
    fs::remove(c.fifo);
    if (fs::exists(kept)) fs::rename(kept, c.fifo);
  }
}

}  // namespace
}  // namespace e2e
