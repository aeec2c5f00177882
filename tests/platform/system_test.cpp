/*
 * Checks where the settings folder and the program's own path appear to be, what start-up reads
 * from the settings file, and which privileges are reported. The paths follow from an environment
 * variable and the drive table, so tests change those and ask again. Privileges are tested in
 * child processes, because each case has to change the capabilities of the process that asks.
 */
#include "platform/system.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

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
  // Only the drive table changes here, and the module path must follow at once, so it cannot be
  // kept from an earlier call.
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
  // Start-up has to replace the earlier state in full: the unsupported 437 falls back to 932
  // instead of keeping 65001, and D disappears because the file no longer lists it.
  WriteFile("home/TLBX32.INI", "[Generic]\r\nCodePage=437\r\n");
  PlatformStart();
  EXPECT_EQ(CodePage(), 932);
  EXPECT_EQ(FindDrive('D'), nullptr);
}

// Runs HoldsPrivilege in a child whose effective capabilities are exactly caps.
int PrivilegesWith(uint32_t caps) {
  pid_t child = fork();
  if (child == 0) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the capability interface splits the sets into two 32-bit halves, so the kernel
    // reads and writes two elements.
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) _exit(100);
    // The kernel refuses effective capabilities outside the permitted set, so the request is
    // limited to what is permitted.
    data[0].effective = caps & data[0].permitted;
    data[1].effective = 0;
    if (syscall(SYS_capset, &header, data) != 0) _exit(101);
    // The exit status carries the answer: 1 for backup, 2 for restore, 3 for both. The codes 100
    // and 101 stay clear of these, so a failed system call cannot pass for a result.
    _exit((HoldsPrivilege("SeBackupPrivilege") ? 1 : 0) | (HoldsPrivilege("SeRestorePrivilege") ? 2 : 0));
  }
  int status = -1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SystemTest, PrivilegesFollowCapabilities) {
  constexpr uint32_t kOverride = 1u << CAP_DAC_OVERRIDE, kReadSearch = 1u << CAP_DAC_READ_SEARCH,
                     kFowner = 1u << CAP_FOWNER;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  ASSERT_EQ(syscall(SYS_capget, &header, data), 0);
  if ((data[0].permitted & (kOverride | kReadSearch | kFowner)) != (kOverride | kReadSearch | kFowner))
    GTEST_SKIP() << "needs the three capabilities to take them away";
  // Backup needs either of the two access capabilities. Restore needs override together with
  // fowner, so fowner alone gives 0 and read-search with fowner gives only 1.
  struct Case {
    uint32_t caps;
    int held;  // 1 backup, 2 restore
  } cases[] = {
      {0, 0},
      {kReadSearch, 1},
      {kOverride, 1},
      {kFowner, 0},
      {kOverride | kFowner, 3},
      {kReadSearch | kFowner, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(PrivilegesWith(c.caps), c.held) << c.caps;
}

TEST_F(SystemTest, UnknownPrivilegesAreNeverHeld) {
  EXPECT_FALSE(HoldsPrivilege("SeShutdownPrivilege"));
  EXPECT_FALSE(HoldsPrivilege(nullptr));
  EXPECT_EQ(IsWindows95(), 0);
}

}  // namespace
