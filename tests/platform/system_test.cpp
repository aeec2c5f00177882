#include "platform/system.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "platform/drives.h"
#include "tests/platform/platform_fixture.h"

namespace {

class SystemTest : public PlatformFixture {};

TEST_F(SystemTest, SettingsFolderIsTallyboxHomeCreatedOnFirstUse) {
  std::string fresh = Root() + "/new/home";
  setenv("TALLYBOX_HOME", fresh.c_str(), 1);
  EXPECT_EQ(SettingsFolderHost(), fresh);
  EXPECT_TRUE(std::filesystem::is_directory(fresh));
  SetDriveTable({Drive{'H', fresh, false, 0}});
  char out[kMaxPath];
  ASSERT_GT(GetWindowsDirectory(out, sizeof out), 0u);
  EXPECT_STREQ(out, "H:\\");
  ASSERT_GT(GetModuleFileName(out, sizeof out), 0u);
  EXPECT_STREQ(out, "H:\\TLBX32.EXE");
  SetDriveTable({Drive{'C', Root(), false, 0}});
  ASSERT_GT(GetModuleFileName(out, sizeof out), 0u);
  EXPECT_STREQ(out, "C:\\new\\home\\TLBX32.EXE");
}

TEST_F(SystemTest, StartReadsDrivesAndCodePage) {
  WriteFile("home/TLBX32.INI", "[Generic]\r\nCodePage=65001\r\n[Drives]\r\nD=" + Root() + "\r\n");
  PlatformStart();
  EXPECT_EQ(CodePage(), 65001);
  ASSERT_NE(FindDrive('D'), nullptr);
  char out[kMaxPath];
  ASSERT_GT(GetModuleFileName(out, sizeof out), 0u);
  EXPECT_STREQ(out, "D:\\home\\TLBX32.EXE");
  WriteFile("home/TLBX32.INI", "[Generic]\r\nCodePage=437\r\n");
  PlatformStart();
  EXPECT_EQ(CodePage(), 932);
  EXPECT_EQ(FindDrive('D'), nullptr);
}

TEST_F(SystemTest, UnknownPrivilegesAreNeverHeld) {
  EXPECT_FALSE(HoldsPrivilege("SeShutdownPrivilege"));
  EXPECT_FALSE(HoldsPrivilege(nullptr));
  EXPECT_EQ(IsWindows95(), 0);
}

}  // namespace
