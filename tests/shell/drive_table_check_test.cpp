/*
 * Checks the texts made for lines of the [Drives] section that the loader refuses. Each test step
 * writes an INI file, loads the drive table from it and then asks for the texts, which reflect the
 * latest load.
 */
#include "shell/drive_table_check.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "platform/drives.h"
#include "shell/message_ids.h"
#include "shell/message_table.h"
#include "shell/run_services.h"
#include "tests/platform/platform_fixture.h"

namespace {

class DriveTableCheckTest : public PlatformFixture {};

// The desktop application shows these texts at start-up; each names the
// line as it stands in the file.
TEST_F(DriveTableCheckTest, EachRefusedLineGetsMessage2148WithTheLine) {
  SetCodePage(932);
  LoadMessageTable();
  MakeDir("vol");
  // Only the line for B is refused; the one for C is accepted and must not produce a text.
  WriteFile("home/TLBX32.INI", "[Drives]\r\nB=" + Root() + "/vol,size=10MB\r\nC=" + Root() + "/vol\r\n");
  LoadDriveTableFromIni(Home() + "/TLBX32.INI");
  const std::vector<std::string> texts = RefusedDriveLineTexts();
  ASSERT_EQ(texts.size(), 1u);
  char expected[2048];
  std::snprintf(expected, sizeof expected, msg(kMsgDriveLineRefused), ("B=" + Root() + "/vol,size=10MB").c_str());
  EXPECT_EQ(texts[0], expected);

  // Loading a good file has to clear the refusal left by the first load.
  WriteFile("home/TLBX32.INI", "[Drives]\r\nC=" + Root() + "/vol\r\n");
  LoadDriveTableFromIni(Home() + "/TLBX32.INI");
  EXPECT_TRUE(RefusedDriveLineTexts().empty());
}

}  // namespace
