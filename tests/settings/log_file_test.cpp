/*
 * Checks which log file the settings select and what is written to it. LogAction, LogAutoPath and
 * LogName decide the path; LogFileOpen, LogFileWrite and LogFileClose then work on one log shared
 * by the whole process. The fixture maps drive L: to a host folder and fixes the clock, so dated
 * names are predictable and the bytes can be read back from the host side.
 */
#include <cstring>
#include <string>

#include "platform/file_time.h"
#include "platform/path.h"
#include "settings/log_file.h"
#include "settings/settings.h"
#include "settings_fixture.h"

namespace {

// 1996-03-03 12:00 UTC: the third of March in every zone from -11 to +11.
constexpr time_t kMarch3rd1996 = 825854400;

class LogFileTest : public SettingsFolderTest {
 protected:
  void SetUp() override {
    SettingsFolderTest::SetUp();
    logs_ = home_ + "/logs";
    std::filesystem::create_directories(logs_);
    SetDriveTable({Drive{'L', logs_, false, 0}});
    SetClockForTesting(kMarch3rd1996);
  }
  void TearDown() override {
    // The open log is process-wide, and opening it again while open changes nothing, so a log left
    // open would carry over into the next test.
    LogFileClose();
    SetClockForTesting(0);
    SettingsFolderTest::TearDown();
  }
  std::string logs_;
};

TEST_F(LogFileTest, DailyNameWithAndWithoutBackslash) {
  struct Case {
    int32_t action;
    const char* autoPath;
    const char* name;
  };
  // 1, 5 and -1 all lead to the dated name; of the actions tried in these tests only 0 (no log)
  // and 2 (LogName) differ. A backslash is added unless the path ends in one, even to an empty
  // path.
  const Case cases[] = {
      {1, "C:\\LOGS\\", "C:\\LOGS\\TLBX1996-03-03.LOG"},
      {1, "C:\\LOGS", "C:\\LOGS\\TLBX1996-03-03.LOG"},
      {5, "D:\\LOG", "D:\\LOG\\TLBX1996-03-03.LOG"},
      {-1, "D:\\LOG", "D:\\LOG\\TLBX1996-03-03.LOG"},
      {1, "", "\\TLBX1996-03-03.LOG"},
  };
  for (const Case& c : cases) {
    LogAction = c.action;
    strcpy(LogAutoPath, c.autoPath);
    char path[260];
    ASSERT_TRUE(LogFilePath(path)) << c.autoPath;
    EXPECT_STREQ(path, c.name);
  }
}

TEST_F(LogFileTest, TrailByteBackslashIsNotASeparator) {
  LogAction = 1;
  // Taking the last byte for a separator would join the file name to the folder name without a
  // backslash.
  strcpy(LogAutoPath, "C:\\\x95\x5C");  // C:\表
  char path[260];
  ASSERT_TRUE(LogFilePath(path));
  EXPECT_EQ(std::string(path), "C:\\\x95\x5C\\TLBX1996-03-03.LOG");
}

TEST_F(LogFileTest, NamedLogAndNoLog) {
  LogAction = 2;
  strcpy(LogName, "L:\\ONE.LOG");
  char path[260];
  ASSERT_TRUE(LogFilePath(path));
  EXPECT_STREQ(path, "L:\\ONE.LOG");
  LogAction = 0;
  EXPECT_FALSE(LogFilePath(path));
  LogFileOpen();
  EXPECT_FALSE(LogFileIsOpen());
  // With no log open the line is dropped, and no file may appear.
  LogFileWrite("nowhere");
  EXPECT_TRUE(std::filesystem::is_empty(logs_));
}

TEST_F(LogFileTest, TooLongANameGivesNoLog) {
  LogAction = 1;
  // 3 + 250 bytes of folder, a backslash and the 18 bytes of the dated name make 272, too many for
  // the 260-byte path.
  std::string dir = "L:\\" + std::string(250, 'D');
  strcpy(LogAutoPath, dir.c_str());
  char path[260];
  EXPECT_FALSE(LogFilePath(path));
  LogFileOpen();
  EXPECT_FALSE(LogFileIsOpen());
}

TEST_F(LogFileTest, TwoRunsAppendLinesWithCrLf) {
  LogAction = 1;
  strcpy(LogAutoPath, "L:\\");
  std::string longLine(600, 'x');  // written whole, not cut at 511 bytes
  LogFileOpen();
  ASSERT_TRUE(LogFileIsOpen());
  LogFileWrite("first run");
  LogFileWrite(longLine.c_str());
  LogFileOpen();  // already open: nothing changes
  LogFileClose();
  EXPECT_FALSE(LogFileIsOpen());
  LogFileWrite("not logged");

  LogFileOpen();
  LogFileWrite("second run");
  // An empty line is still a line: it adds a bare CR LF.
  LogFileWrite("");
  LogFileClose();
  EXPECT_EQ(ReadHost(logs_ + "/TLBX1996-03-03.LOG"),
            "first run\r\n" + longLine + "\r\nsecond run\r\n\r\n");
}

TEST_F(LogFileTest, NextDayNextFile) {
  LogAction = 1;
  strcpy(LogAutoPath, "L:\\");
  LogFileOpen();
  LogFileWrite("day one");
  LogFileClose();
  // One day is 86400 seconds. The log is closed before the clock moves and opened after it, so the
  // second open picks the new date.
  SetClockForTesting(kMarch3rd1996 + 86400);
  LogFileOpen();
  LogFileWrite("day two");
  LogFileClose();
  EXPECT_EQ(ReadHost(logs_ + "/TLBX1996-03-03.LOG"), "day one\r\n");
  EXPECT_EQ(ReadHost(logs_ + "/TLBX1996-03-04.LOG"), "day two\r\n");
}

TEST_F(LogFileTest, NamedLogAppendsToExistingContent) {
  WriteHost(logs_ + "/ONE.LOG", "old\r\n");
  LogAction = 2;
  strcpy(LogName, "L:\\ONE.LOG");
  LogFileOpen();
  LogFileWrite("new");
  LogFileClose();
  EXPECT_EQ(ReadHost(logs_ + "/ONE.LOG"), "old\r\nnew\r\n");
}

TEST_F(LogFileTest, UnopenableLogIsSkippedSilently) {
  LogAction = 2;
  strcpy(LogName, "L:\\NO SUCH DIR\\ONE.LOG");
  // A log that can't be opened must not stop the run: nothing is reported, and later writes do
  // nothing.
  LogFileOpen();
  EXPECT_FALSE(LogFileIsOpen());
  LogFileWrite("line");
  strcpy(LogName, "Q:\\ONE.LOG");  // no such drive
  LogFileOpen();
  EXPECT_FALSE(LogFileIsOpen());
}

}  // namespace
