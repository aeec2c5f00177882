// Exit statuses from the runs' results and tally: 0 all done, 1 failed,
// 3 mismatches, 4 ended normally with something left undone. Choices the
// user made and names passed over as archivers pass them over are no 4.
#include <sys/stat.h>

#include "tests/support/save_set_bytes.h"
#include "tests/e2e/tlbx_fixture.h"

namespace e2e {
namespace {

// The text of message 2045, which a file name may hold as well.
const char kMismatchText[] = "ファイル情報が異常です。チェックコードが一致しませんでした";

TEST_F(TlbxTest, ExitStatusesComeFromResultsNotFromPrintedText) {
  WriteAll(C("src/a.txt"), TextBytes(3000, 1));
  WriteAll(C(std::string("src/") + kMismatchText + ".txt"), "its name holds the text of a mismatch");
  WriteAll(C("src/.hidden/skipped.txt"), "passed over for its leading dot");
  ASSERT_EQ(mkfifo(C("src/pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink("a.txt", C("src/link").c_str()), 0);
  RunResult backup = Run({"backup", C("set/S").string(), C("src").string()});
  EXPECT_EQ(backup.status, 0) << "a FIFO, a link and a dot directory are no shortfall\n" << backup.err;

  RunResult restore = Run({"restore", C("set/S").string(), C("dest").string()});
  EXPECT_EQ(restore.status, 0) << "the name holds 2045's text, the data are intact\n" << restore.out;
  EXPECT_EQ(Run({"test", C("set/S").string()}).status, 0);
  RunResult view = Run({"view", C("set/S").string()});
  EXPECT_EQ(view.status, 0);
  // The summary goes to stderr also when it is no terminal.
  // The source, two files and the mismatch-named one; the link is not stored.
  EXPECT_NE(view.err.find("tlbx: 3 entries, "), std::string::npos) << view.err;
  EXPECT_NE(view.err.find(" (compressed "), std::string::npos) << view.err;

  // Declined confirmations are the user's choice.
  RunResult declined = Run({"restore", C("set/S").string(), C("dest").string(), "--confirm-overwrite",
                            "--answer-no"});
  EXPECT_EQ(declined.status, 0) << declined.out;

  RunResult missing = Run({"view", C("set/NONE").string()});
  EXPECT_EQ(missing.status, 2) << "a set that is not there is refused before the run";
  EXPECT_NE(missing.err.find("NONE.001"), std::string::npos) << missing.err;
  std::string volume = ReadAll(C("set/S.001"));
  WriteAll(C("set/CUT.001"), volume.substr(0, volume.size() - 10));
  EXPECT_EQ(Run({"test", C("set/CUT").string()}).status, 1) << "a run that fails";
}

TEST_F(TlbxTest, StatusFourForWhatWasLeftUndone) {
  WriteAll(C("src/a.txt"), "a");
  // A name the code page cannot hold is not taken.
  WriteAll(C("names/caf\xC3\xA9.txt"), "e acute is not in Shift-JIS");
  WriteAll(C("names/plain.txt"), "plain");
  RunResult notTaken = Run({"backup", C("set/N").string(), C("names").string()});
  EXPECT_EQ(notTaken.status, 4) << notTaken.out;

  // A directory below the deepest level the walk enters is named.
  std::string deep = "deep";
  for (int level = 0; level < 34; ++level) deep += "/d";
  WriteAll(C(deep + "/f"), "below the walk");
  RunResult tooDeep = Run({"backup", C("set/D").string(), C("deep").string()});
  EXPECT_EQ(tooDeep.status, 4) << tooDeep.out;
  EXPECT_EQ(tooDeep.Count("ディレクトリの階層が深すぎるためバックアップされません"), 1) << tooDeep.out;

  // A restore whose destination cannot be created, with --skip-uncreatable.
  ASSERT_EQ(Run({"backup", C("set/S").string(), C("src").string()}).status, 0);
  fs::create_directories(C("dest/src/a.txt/inside"));  // a directory where the file goes
  RunResult skipped = Run({"restore", C("set/S").string(), C("dest").string(), "--skip-uncreatable"});
  EXPECT_EQ(skipped.status, 4) << skipped.out;
  RunResult failed = Run({"restore", C("set/S").string(), C("dest").string()});
  EXPECT_EQ(failed.status, 1) << failed.out;

  // A stored name that would leave the restore path is refused.
  support::SaveSetBytes set;
  set.Header().Dir("C:\\D").Stored("C:\\D\\..\\..\\escape.txt", "x").Stored("C:\\D\\ok.txt", "ok").End();
  WriteAll(C("set/EVIL.001"), set.String());
  RunResult refused = Run({"restore", C("set/EVIL").string(), C("out").string()});
  EXPECT_EQ(refused.status, 4) << refused.out;
  EXPECT_EQ(ReadAll(C("out/D/ok.txt")), "ok");

  // A mismatch outweighs what was left undone.
  std::string volume = ReadAll(C("set/S.001"));
  volume[volume.size() - 6] ^= 0x01;  // the data byte of a.txt, before its code and the end block
  WriteAll(C("set/S.001"), volume);
  EXPECT_EQ(Run({"test", C("set/S").string()}).status, 3);
}

}  // namespace
}  // namespace e2e
