#include "shell/code_page_check.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/code_page.h"

namespace {

class CodePageCheckTest : public testing::Test {
 protected:
  void TearDown() override {
    SetCp932ConverterNameForTesting(nullptr);
    SetCodePage(932);
  }
};

// A missing converter is said once, in words a user can read, instead of
// every name outside ASCII silently counting as not representable.
TEST_F(CodePageCheckTest, AMissingConverterIsReportedWithItsText) {
  struct Case {
    const char* label;
    int codePage;
    const char* converter;  // null: the real one
    bool usable;
  } cases[] = {
      {"932 with its converter", 932, nullptr, true},
      {"932 without it", 932, "TLBX-NO-SUCH-CODE-PAGE", false},
      {"65001 needs none", 65001, "TLBX-NO-SUCH-CODE-PAGE", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetCodePage(c.codePage);
    SetCp932ConverterNameForTesting(c.converter);
    std::string text = "untouched";
    EXPECT_EQ(CodePageUsable(&text), c.usable);
    if (c.usable) {
      EXPECT_EQ(text, "untouched");
    } else {
      EXPECT_EQ(text, "文字コード変換 (iconv の CP932) が使えません。ASCII 以外の文字を含む名前はバックアップもリストアもできません");
    }
    std::string ansi;
    EXPECT_EQ(HostToAnsi("表示.txt", &ansi), c.usable);
    EXPECT_TRUE(HostToAnsi("plain.txt", &ansi));
    // Other threads use the same converter name.
    bool otherThread = !c.usable;
    std::thread([&] { otherThread = CodePageUsable(nullptr); }).join();
    EXPECT_EQ(otherThread, c.usable);
  }
  SetCodePage(932);
  SetCp932ConverterNameForTesting(nullptr);
  EXPECT_TRUE(CodePageUsable(nullptr));
  std::string ansi;
  EXPECT_TRUE(HostToAnsi("表示.txt", &ansi));
  EXPECT_EQ(ansi, "\x95\x5C\x8E\xA6.txt");
}

}  // namespace
