/*
 * Checks how the process-wide settings variables travel to the INI file and back. A test sets the
 * variables and calls SaveSettings, or plants raw text in the file, and then calls LoadSettings
 * and looks at the variables. The variables outlive a load, so several tests first clear them with
 * ResetSettings or fill them with a value the file does not hold; otherwise an old value could
 * pass for a loaded one. ConfigFilePath gives the path for the profile calls, IniPath the host
 * path of the same file.
 */
#include <cstring>

#include "platform/profile.h"
#include "platform/system.h"
#include "settings/config_file.h"
#include "settings/settings.h"
#include "settings_fixture.h"

namespace {

using ConfigFileTest = SettingsFolderTest;

TEST_F(ConfigFileTest, IniLiesInTheSettingsFolder) {
  char ini[260];
  ASSERT_TRUE(ConfigFilePath(ini));
  SaveSettings();
  EXPECT_TRUE(std::filesystem::exists(IniPath())) << ini;
}

TEST_F(ConfigFileTest, FreshInstallationIsAllOff) {
  // Non-default values go in first, so the zeros and the empty name below can only come from
  // LoadSettings.
  SaveCheckOnExit = 1;
  LogAction = 1;
  strcpy(LogName, "X");
  LoadSettings();
  EXPECT_EQ(SaveCheckOnExit, 0);
  EXPECT_EQ(LogAction, 0);
  EXPECT_STREQ(LogName, "");
}

TEST_F(ConfigFileTest, RoundTripOfEveryKey) {
  // The procedure folder ends in this character, so its last byte equals a backslash; code that
  // judged the path byte by byte would see a separator there.
  const std::string hyo = "\x95\x5C";  // CP932, trail byte 0x5C
  SaveCheckOnExit = 1;
  BeepOnMediaExchange = 0;
  IndexListAutoGen = 1;
  UseSystemMessageBox = 0;
  NoExitCheckOnExit = 1;
  CompressSpeed = 1;
  MediaEjectOnMediaChange = 1;
  strcpy(ProcedureDirectory, ("C:\\PROC\\" + hyo).c_str());
  strcpy(IndexListDirectory, "D:\\INDEX LISTS");
  LogAction = 1;
  strcpy(LogAutoPath, "C:\\LOGS\\");
  strcpy(LogName, "C:\\LOGS\\ONE.LOG");
  ASSERT_TRUE(SaveSettings());

  // Without this the comparisons below would pass on the values just assigned, even if
  // LoadSettings read nothing.
  ResetSettings();
  LoadSettings();
  EXPECT_EQ(SaveCheckOnExit, 1);
  EXPECT_EQ(BeepOnMediaExchange, 0);
  EXPECT_EQ(IndexListAutoGen, 1);
  EXPECT_EQ(UseSystemMessageBox, 0);
  EXPECT_EQ(NoExitCheckOnExit, 1);
  EXPECT_EQ(CompressSpeed, 1);
  EXPECT_EQ(MediaEjectOnMediaChange, 1);
  EXPECT_EQ(std::string(ProcedureDirectory), "C:\\PROC\\" + hyo);
  EXPECT_STREQ(IndexListDirectory, "D:\\INDEX LISTS");
  EXPECT_EQ(LogAction, 1);
  EXPECT_STREQ(LogAutoPath, "C:\\LOGS\\");
  EXPECT_STREQ(LogName, "C:\\LOGS\\ONE.LOG");

  // The switches are written as Yes/No, in the table's order.
  std::string text = ReadHost(IniPath());
  const char* order[] = {"SaveCheckOnExit=Yes", "BeepOnMediaExchange=No", "IndexListAutoGen=Yes",
                         "UseSystemMessageBox=No", "NoExitCheckOnExit=Yes", "CompressSpeed=Yes",
                         "MediaEjectOnMediaChange=Yes", "Procedure=", "IndexList=D:\\INDEX LISTS",
                         "Action=1", "AutoPath=C:\\LOGS\\", "LogName=C:\\LOGS\\ONE.LOG"};
  // Each search starts where the previous key was found, so a key that stands before its
  // predecessor in the file is missed and the test stops.
  size_t at = 0;
  for (const char* line : order) {
    size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << text;
    at = found;
  }
}

TEST_F(ConfigFileTest, ReadingSwitchesAndAction) {
  // Of these values only the word yes, in upper or lower case, turns a switch on: 1, an empty
  // value, Yess and No give 0, and so does the absent MediaEjectOnMediaChange.
  WriteHost(IniPath(),
            "[Generic]\r\nSaveCheckOnExit=YES\r\nBeepOnMediaExchange=1\r\nIndexListAutoGen=yes\r\n"
            "UseSystemMessageBox=\r\nNoExitCheckOnExit=Yess\r\nCompressSpeed=No\r\n"
            "[Logfile]\r\nAction=5\r\n");
  LoadSettings();
  EXPECT_EQ(SaveCheckOnExit, 1);
  EXPECT_EQ(BeepOnMediaExchange, 0);
  EXPECT_EQ(IndexListAutoGen, 1);
  EXPECT_EQ(UseSystemMessageBox, 0);
  EXPECT_EQ(NoExitCheckOnExit, 0);
  EXPECT_EQ(CompressSpeed, 0);
  EXPECT_EQ(MediaEjectOnMediaChange, 0);
  EXPECT_EQ(LogAction, 5);
  // The next save writes it back as it was read.
  ASSERT_TRUE(SaveSettings());
  char ini[260];
  ASSERT_TRUE(ConfigFilePath(ini));
  char value[20];
  GetPrivateProfileString("Logfile", "Action", "", value, sizeof value, ini);
  EXPECT_STREQ(value, "5");
}

TEST_F(ConfigFileTest, ActionTakesLeadingDigits) {
  struct Case {
    const char* text;
    int32_t action;
  };
  const Case cases[] = {{"2", 2}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"-1", -1}, {"0", 0}};
  char ini[260];
  ASSERT_TRUE(ConfigFilePath(ini));
  for (const Case& c : cases) {
    WritePrivateProfileString("Logfile", "Action", c.text, ini);
    // 99 is no expected result, so a 0 for "abc" shows that the load stored it.
    LogAction = 99;
    LoadSettings();
    EXPECT_EQ(LogAction, c.action) << c.text;
  }
}

// A count from 1 to 1024 is taken as it is. Anything else loads as 0 and is not clamped, so 1025
// gives 0 and not 1024; RunThreadCount then turns 0 into the number of usable processors.
TEST_F(ConfigFileTest, ThreadsIsACountOrEveryCore) {
  struct Case {
    const char* text;  // nullptr: no key
    int32_t threads;
  };
  const Case cases[] = {{"4", 4}, {"1", 1}, {"0", 0}, {"", 0},  {nullptr, 0},
                        {"8 cores", 8}, {"many", 0}, {"-3", 0}, {"1025", 0}, {"1024", 1024}};
  char ini[260];
  ASSERT_TRUE(ConfigFilePath(ini));
  for (const Case& c : cases) {
    // A null text removes the key, so that case runs with no line at all instead of the previous
    // case's value.
    WritePrivateProfileString("Generic", "Threads", c.text, ini);
    Threads = 77;
    LoadSettings();
    EXPECT_EQ(Threads, c.threads) << (c.text ? c.text : "(none)");
    EXPECT_EQ(RunThreadCount(), c.threads >= 1 ? c.threads : UsableProcessorCount());
  }
  // Saving the dialogs' keys leaves it in the file.
  WritePrivateProfileString("Generic", "Threads", "3", ini);
  // Threads still holds 1024 from the last case while the file says 3, so a save that wrote the
  // variable would be noticed.
  ASSERT_TRUE(SaveSettings());
  ResetSettings();
  LoadSettings();
  EXPECT_EQ(Threads, 3);
}

// The word is matched without regard to case; a missing, empty or unknown word falls back to
// kNotifyFailures.
TEST_F(ConfigFileTest, NotifyIsAWordAndSavingKeepsItsLine) {
  struct Case {
    const char* text;  // nullptr: no key
    int32_t notify;
  };
  const Case cases[] = {{"always", kNotifyAlways}, {"NEVER", kNotifyNever},  {"failures", kNotifyFailures},
                        {"", kNotifyFailures},     {nullptr, kNotifyFailures}, {"sometimes", kNotifyFailures}};
  char ini[260];
  ASSERT_TRUE(ConfigFilePath(ini));
  for (const Case& c : cases) {
    WritePrivateProfileString("Generic", "Notify", c.text, ini);
    Notify = 77;
    LoadSettings();
    EXPECT_EQ(Notify, c.notify) << (c.text ? c.text : "(none)");
  }
  // A dialog's save neither writes it nor changes its text.
  WritePrivateProfileString("Generic", "Notify", "Never", ini);
  // The variable now disagrees with the file, so a save that wrote it would replace "Never".
  Notify = kNotifyAlways;
  ASSERT_TRUE(SaveSettings());
  char value[20];
  GetPrivateProfileString("Generic", "Notify", "", value, sizeof value, ini);
  EXPECT_STREQ(value, "Never");
  ResetSettings();
  LoadSettings();
  EXPECT_EQ(Notify, kNotifyNever);
}

TEST_F(ConfigFileTest, SaveWritesActionAsItsNumber) {
  const int32_t values[] = {0, 1, 2, 5, -1};
  const char* written[] = {"0", "1", "2", "5", "-1"};
  char ini[260];
  ASSERT_TRUE(ConfigFilePath(ini));
  // The index pairs the two arrays and 5 is their length; a new value needs an entry in both and a
  // higher bound.
  for (int i = 0; i < 5; ++i) {
    LogAction = values[i];
    ASSERT_TRUE(SaveSettings());
    char value[20];
    GetPrivateProfileString("Logfile", "Action", "", value, sizeof value, ini);
    EXPECT_STREQ(value, written[i]) << values[i];
  }
}

TEST_F(ConfigFileTest, LongPathsAreCutToTheirBuffers) {
  char ini[260];
  ASSERT_TRUE(ConfigFilePath(ini));
  std::string long300(300, 'a');
  WritePrivateProfileString("Logfile", "AutoPath", long300.c_str(), ini);
  WritePrivateProfileString("Directory", "Procedure", long300.c_str(), ini);
  LoadSettings();
  // The two limits differ by one: of 300 bytes LogAutoPath keeps 258 and ProcedureDirectory 259,
  // each followed by its terminator.
  EXPECT_EQ(strlen(LogAutoPath), 258u);
  EXPECT_EQ(strlen(ProcedureDirectory), 259u);
}

TEST_F(ConfigFileTest, Locations) {
  ASSERT_TRUE(SaveLocationValue("MainLocation", 120, 45));
  int x = -7, y = -7;
  EXPECT_TRUE(LoadLocationValue("MainLocation", &x, &y));
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 45);
  EXPECT_NE(ReadHost(IniPath()).find("MainLocation=120,45"), std::string::npos);

  char ini[260];
  ASSERT_TRUE(ConfigFilePath(ini));
  const char* bad[] = {"12", "a,b", ""};
  for (const char* value : bad) {
    WritePrivateProfileString("Location", "VtStatLocation", value, ini);
    // Set again for each case, because a refused value must leave both outputs untouched, not half
    // filled from "12".
    x = y = -7;
    EXPECT_FALSE(LoadLocationValue("VtStatLocation", &x, &y)) << value;
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -7);
  }
  EXPECT_FALSE(LoadLocationValue("SaveStatLocation", &x, &y));
  // Negative positions are kept as they are.
  ASSERT_TRUE(SaveLocationValue("LoadStatLocation", -5, 0));
  EXPECT_TRUE(LoadLocationValue("LoadStatLocation", &x, &y));
  EXPECT_EQ(x, -5);
}

TEST_F(ConfigFileTest, SavingKeepsDrivesAndCodePage) {
  ASSERT_TRUE(SaveCodePageSetting(65001));
  std::string hostDir = home_ + "/drive_c";
  std::filesystem::create_directories(hostDir);
  // The letter is given in lower case here and looked up as 'C' below, so its case must not
  // matter.
  ASSERT_TRUE(SaveDriveSetting('c', hostDir.c_str()));
  ASSERT_TRUE(SaveSettings());
  PlatformStart();
  EXPECT_EQ(CodePage(), 65001);
  const Drive* c = FindDrive('C');
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->hostDir, hostDir);
  // A null folder removes the drive's entry; the lookup shows it only after the next
  // PlatformStart.
  ASSERT_TRUE(SaveDriveSetting('C', nullptr));
  ASSERT_TRUE(SaveCodePageSetting(932));
  PlatformStart();
  EXPECT_EQ(FindDrive('C'), nullptr);
  EXPECT_EQ(CodePage(), 932);
}

TEST_F(ConfigFileTest, DamagedFileReadsWithoutHarm) {
  std::string junk;
  // 131 is odd, so each run of 256 steps yields all 256 byte values, among them NUL, line ends and
  // brackets. The junk is the same on each run: 7, 138, 13 and so on.
  for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
  // The file opens with an unclosed section head and a line without a key. The good section after
  // the junk starts on a line of its own and must still be read.
  WriteHost(IniPath(), "[Generic\r\n=Yes\r\n" + junk + "\n[Generic]\nCompressSpeed=Yes\n");
  LoadSettings();
  EXPECT_EQ(CompressSpeed, 1);
  EXPECT_LT(strlen(LogName), 259u);
}

}  // namespace
