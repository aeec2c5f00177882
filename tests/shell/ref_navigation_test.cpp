/*
 * Checks moving through drives and directories by bracketed list entries, and building answers
 * from a typed name. The fixture lays out a small tree, maps it to C: beside a removable A:, and
 * starts each test in C:\DATA. Navigation calls change the current directory; SsrefAnswer and
 * PtrefAnswer then build on that directory, while FilerefAnswer works on the typed text alone.
 * Refused moves must leave the current directory as it was.
 */
#include "shell/ref_navigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/path.h"
#include "tests/platform/platform_fixture.h"

namespace {

class RefNavigationTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    MakeDir("c/DATA/SUB");
    MakeDir("c/MY.DIR");
    MakeDir("c/A");
    WriteFile("c/DATA/BACKUP.001", "x");
    WriteFile("c/DATA/backup.002", "x");
    WriteFile("c/DATA/notes.txt", "x");
    MakeDir("floppy");
    // C comes before A here, yet the drive list is expected in letter order, so the order of the
    // table must not show through.
    SetDriveTable({Drive{'C', Root() + "/c", false, 0}, Drive{'A', Root() + "/floppy", true, 0}});
    ASSERT_TRUE(SetCurrentDirectory("C:\\DATA"));
  }
};

TEST_F(RefNavigationTest, DrivesAndListsOfTheCurrentDirectory) {
  // [-Z-] is expected although the table holds just C and A.
  EXPECT_EQ(RefDriveEntries(), (std::vector<std::string>{"[-A-]", "[-C-]", "[-Z-]"}));
  EXPECT_EQ(RefCurrentDriveEntry(), "[-C-]");
  EXPECT_EQ(RefDirectoryEntries(), (std::vector<std::string>{"[..]", "[SUB]"}));
  EXPECT_EQ(RefFileEntries("*.001"), (std::vector<std::string>{"BACKUP.001"}));
  EXPECT_EQ(RefFileEntries("*.*"), (std::vector<std::string>{"BACKUP.001", "backup.002", "notes.txt"}));
}

TEST_F(RefNavigationTest, RootHasNoParentAndParentOfADirectoryIsItsDrive) {
  ASSERT_TRUE(SetCurrentDirectory("C:\\A"));
  ASSERT_TRUE(RefChangeDirectory("[..]"));
  EXPECT_EQ(RefCurrentDirectory(), "C:\\");
  EXPECT_EQ(RefDirectoryEntries(), (std::vector<std::string>{"[A]", "[DATA]", "[MY.DIR]"}));
  ASSERT_TRUE(RefChangeDirectory("[DATA]"));
  ASSERT_TRUE(RefChangeDirectory("[SUB]"));
  EXPECT_EQ(RefCurrentDirectory(), "C:\\DATA\\SUB");
}

TEST_F(RefNavigationTest, ADriveThatCannotBeEnteredChangesNothing) {
  // A: is removable and nothing is mounted on its folder.
  EXPECT_FALSE(RefChangeDrive("[-A-]"));
  EXPECT_EQ(RefCurrentDirectory(), "C:\\DATA");
  EXPECT_EQ(RefCurrentDriveEntry(), "[-C-]");
  EXPECT_FALSE(RefChangeDirectory("[GONE]"));
  EXPECT_EQ(RefCurrentDirectory(), "C:\\DATA");
}

TEST_F(RefNavigationTest, SsrefAnswers) {
  struct Case {
    const char* dir;
    const char* name;
    int mode;
    const char* answer;
  } cases[] = {
      {"C:\\DATA", "BACKUP.001", 1, "C:\\DATA\\BACKUP"},
      {"C:\\DATA", "BACKUP.001", 0, "C:\\DATA\\BACKUP.001"},
      // The extension is cut in the name only, never in a directory.
      {"C:\\MY.DIR", "FOO", 1, "C:\\MY.DIR\\FOO"},
      {"C:\\", "X.001", 1, "C:\\X"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetCurrentDirectory(c.dir));
    std::string answer;
    EXPECT_EQ(SsrefAnswer(c.name, c.mode, &answer), kRefAnswerOk) << c.name;
    EXPECT_EQ(answer, c.answer);
  }
  // The preset text shows that an empty name leaves the caller's string untouched.
  std::string answer = "kept";
  EXPECT_EQ(SsrefAnswer("", 1, &answer), kRefAnswerEmpty);
  EXPECT_EQ(answer, "kept");
}

TEST_F(RefNavigationTest, AnswersOf260BytesOrMoreAreRefused) {
  std::string answer;
  // "C:\DATA\" is 8 bytes: 251 more make 259, the longest that fits.
  EXPECT_EQ(SsrefAnswer(std::string(251, 'n'), 0, &answer), kRefAnswerOk);
  EXPECT_EQ(answer.size(), 259u);
  // 8 + 252 = 260 bytes, one more than fits. FilerefAnswer adds no directory, so the next check
  // needs 260 bytes in the name itself.
  EXPECT_EQ(SsrefAnswer(std::string(252, 'n'), 0, &answer), kRefAnswerTooLong);
  EXPECT_EQ(FilerefAnswer(std::string(260, 'n'), 0, &answer), kRefAnswerTooLong);
  EXPECT_EQ(PtrefAnswer(std::string(255, 'n'), &answer), kRefAnswerTooLong);
}

TEST_F(RefNavigationTest, PtrefAnswers) {
  std::string answer;
  EXPECT_EQ(PtrefAnswer("", &answer), kRefAnswerOk);
  EXPECT_EQ(answer, "C:\\DATA\\");
  EXPECT_EQ(PtrefAnswer("SUB", &answer), kRefAnswerOk);
  EXPECT_EQ(answer, "C:\\DATA\\SUB\\");
  // The parent step is resolved against C:\DATA, NEW need not exist, and the typed closing
  // backslash is not doubled.
  EXPECT_EQ(PtrefAnswer("..\\NEW\\", &answer), kRefAnswerOk);
  EXPECT_EQ(answer, "C:\\NEW\\");
  // A deep current directory comes back whole, with its backslash.
  const std::string deep = std::string(60, 'd');
  MakeDir("c/DATA/" + deep);
  ASSERT_TRUE(SetCurrentDirectory(("C:\\DATA\\" + deep).c_str()));
  EXPECT_EQ(PtrefAnswer("", &answer), kRefAnswerOk);
  EXPECT_EQ(answer, "C:\\DATA\\" + deep + "\\");
}

TEST_F(RefNavigationTest, FilerefAnswersAsTyped) {
  std::string answer;
  EXPECT_EQ(FilerefAnswer("LOG.TXT", 0, &answer), kRefAnswerOk);
  EXPECT_EQ(answer, "LOG.TXT");
  // D: is not in the drive table, so the answer does not depend on the drive being there; mode 1
  // cuts .001 and leaves the dot in MY.DIR.
  EXPECT_EQ(FilerefAnswer("D:\\MY.DIR\\SET.001", 1, &answer), kRefAnswerOk);
  EXPECT_EQ(answer, "D:\\MY.DIR\\SET");
  EXPECT_EQ(FilerefAnswer("", 0, &answer), kRefAnswerEmpty);
}

TEST_F(RefNavigationTest, JapaneseNamesWithATrailByteBackslash) {
  // "表" is 0x95 0x5C in 932: its trail byte is not a separator.
  const std::string hyo = "\x95\x5C";
  std::string host;
  // The folder is made on the host, so the 932 bytes are converted first; the shell calls below
  // take them unconverted.
  ASSERT_TRUE(AnsiToHost(hyo, &host));
  MakeDir("c/" + host);
  ASSERT_TRUE(SetCurrentDirectory(("C:\\" + hyo).c_str()));
  std::string answer;
  EXPECT_EQ(SsrefAnswer("A.001", 1, &answer), kRefAnswerOk);
  EXPECT_EQ(answer, "C:\\" + hyo + "\\A");
  // Taking 0x5C for a separator would cut inside the character here instead of going up to the
  // root.
  ASSERT_TRUE(RefChangeDirectory("[..]"));
  EXPECT_EQ(RefCurrentDirectory(), "C:\\");
}

}  // namespace
