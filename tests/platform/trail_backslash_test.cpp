// Folder names whose last character ends in the byte 0x5C (表, 能, 予, 十,
// ソ): every place that adds, tests or strips a trailing backslash keeps
// the character whole.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/system.h"
#include "tests/platform/platform_fixture.h"

namespace {

class TrailBackslashTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    // The code page is set before a test calls A(), which converts with whatever page is in force.
    SetCodePage(932);
    SetDriveTable({Drive{'C', Root(), false, 0}});
  }
  static std::string A(const char* utf8) { return Utf8ToAnsiLossy(utf8); }
};

TEST_F(TrailBackslashTest, EndsWithBackslashSeesATrailByteAsPartOfItsCharacter) {
  struct Case {
    const char* utf8;
    bool ends;
  };
  // The first two rows both end in the byte 0x5C. In the first it is the second half of 0x95 0x5C,
  // and only in the second is it a separator, so looking at the last byte alone cannot tell them
  // apart.
  for (const Case& c : {Case{"C:\\一覧表", false}, Case{"C:\\一覧表\\", true}, Case{"ソ", false}, Case{"C:\\", true},
                        Case{"", false}, Case{"\\\\", true}}) {
    EXPECT_EQ(EndsWithBackslash(A(c.utf8).c_str()), c.ends) << c.utf8;
  }
}

TEST_F(TrailBackslashTest, SettingsFolderModuleNameAndTemporaryFolderKeepTheirLastCharacter) {
  for (const char* folder : {"一覧表", "能", "予", "十", "ソ"}) {
    SCOPED_TRACE(folder);
    MakeDir(folder);
    const std::string host = Root() + "/" + folder;
    const std::string windows = "C:\\" + A(folder);
    setenv("TALLYBOX_HOME", host.c_str(), 1);
    char out[kMaxPath];
    ASSERT_GT(GetWindowsDirectory(out, sizeof out), 0u);
    EXPECT_EQ(std::string(out), windows);
    ASSERT_GT(GetModuleFileName(out, sizeof out), 0u);
    // The separator must be added even though the folder's last byte is already 0x5C: 能 is 0x94
    // 0x5C, so the path continues with a second 0x5C before TLBX32.EXE.
    EXPECT_EQ(std::string(out), windows + "\\TLBX32.EXE");
    setenv("TMPDIR", host.c_str(), 1);
    ASSERT_GT(GetTempPath(sizeof out, out), 0u);
    // The temporary folder ends in a separator, unlike the settings folder above.
    EXPECT_EQ(std::string(out), windows + "\\");
  }
}

TEST_F(TrailBackslashTest, StartUpAndChangedCurrentDirectoriesKeepTheirLastCharacter) {
  MakeDir("能");
  MakeDir("一覧表");
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(chdir((Root() + "/能").c_str()), 0);
  // Makes the current directory be taken afresh from the process, which has just moved into 能.
  ResetCurrentDirectories();
  char out[kMaxPath];
  const uint32_t n = GetCurrentDirectory(sizeof out, out);
  // Results are copied and checked only after the chdir back, so a failed check cannot leave the
  // process in the test's folder.
  const std::string atStart = n > 0 ? out : "";
  const uint32_t m = GetFullPathName("X.TXT", sizeof out, out, nullptr);
  const std::string relative = m > 0 ? out : "";
  ASSERT_EQ(chdir(before), 0);
  EXPECT_EQ(atStart, "C:\\" + A("能"));
  EXPECT_EQ(relative, "C:\\" + A("能") + "\\X.TXT");
  ASSERT_TRUE(SetCurrentDirectory(("C:\\" + A("一覧表") + "\\").c_str()));
  ASSERT_GT(GetCurrentDirectory(sizeof out, out), 0u);
  // The separator at the end of the given path is dropped, but the 0x5C inside the last character
  // stays.
  EXPECT_EQ(std::string(out), "C:\\" + A("一覧表"));
  ResetCurrentDirectories();
}

}  // namespace
