#include "shell/drive_table_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A bad line is quoted by its first 80 bytes at most, never half a
// character, so a huge line does not become a huge message.
TEST_F(DriveTableCheckTest, ALongLineIsQuotedByItsFirst80BytesWholeCharacters) {
  const std::string dots = "\u2026";
  const std::string a79(79, 'a');
  const std::string wave = "\u301C";  // three bytes in UTF-8
  struct Case {
    std::string line;
    std::string quoted;
  };
  const std::vector<Case> cases = {
      {"B=/x,size=10MB", "B=/x,size=10MB"},
      {std::string(80, 'a'), std::string(80, 'a')},
      {std::string(81, 'a'), std::string(80, 'a') + dots},
      {std::string(10'000'000, 'x'), std::string(80, 'x') + dots},
      // 79 + 3 bytes would pass 80: the wave dash is left out whole.
      {a79 + wave + "b", a79 + dots},
      {std::string(78, 'a') + "\u00E9" + "bc", std::string(78, 'a') + "\u00E9" + dots},
      {std::string(77, 'a') + wave + "bc", std::string(77, 'a') + wave + dots},
      // Bytes that are no UTF-8 each count as one character.
      {a79 + "\xE3\xE3\xE3", a79 + "\xE3" + dots},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DriveLineQuote(c.line), c.quoted) << c.line.substr(0, 100);
  }

  SetCodePage(932);
  LoadMessageTable();
  WriteFile("home/TLBX32.INI", "[Drives]\r\nB=" + std::string(100'000, 'x') + "\r\n");
  LoadDriveTableFromIni(Home() + "/TLBX32.INI");
  const std::vector<std::string> texts = RefusedDriveLineTexts();
  ASSERT_EQ(texts.size(), 1u);
  // "…" is 0x81 0x63 in the code page.
  EXPECT_NE(texts[0].find("B=" + std::string(78, 'x') + "\x81\x63"), std::string::npos) << texts[0];
  EXPECT_EQ(texts[0].find(std::string(79, 'x')), std::string::npos);
}

}  // namespace
