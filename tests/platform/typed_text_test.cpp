/*
 * Checks that typed UTF-8 text is either converted exactly to the current code page or refused,
 * with the part that caused the refusal reported.
 */
#include "platform/typed_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "tests/platform/platform_fixture.h"

namespace {

class TypedTextTest : public PlatformFixture {};

TEST_F(TypedTextTest, ExactOrRefusedNeverQuestionMarks) {
  struct Case {
    int codePage;
    std::string typed;
    bool ok;
    std::string ansi;       // when ok
    std::string offending;  // when not
  };
  // Valid characters without an exact form are reported whole, such as both bytes of é, while
  // malformed input is reported by its first bad byte: 0xC0 0xAF gives only 0xC0.
  const Case cases[] = {
      {932, "*.txt", true, "*.txt", ""},
      {932, "C:\\DATA\\\xE8\xA1\xA8.txt", true, "C:\\DATA\\\x95\x5C.txt", ""},  // 表
      {932, "*\\report*.txt", true, "*\\report*.txt", ""},
      {932, "\xF0\x9F\x98\x80.txt", false, "", "\xF0\x9F\x98\x80"},             // emoji
      {932, "caf\xC3\xA9", false, "", "\xC3\xA9"},                              // é
      {932, "a\xE3\x80\x9C" "b", false, "", "\xE3\x80\x9C"},                    // wave dash U+301C
      {932, "bad\xC0\xAF", false, "", "\xC0"},                                  // not UTF-8
      {65001, "\xF0\x9F\x98\x80.txt", true, "\xF0\x9F\x98\x80.txt", ""},
      {65001, "x\xFF", false, "", "\xFF"},
  };
  for (const Case& c : cases) {
    SetCodePage(c.codePage);
    // The preset value shows that a refused conversion leaves the caller's output untouched
    // instead of leaving a partial result.
    std::string ansi = "unchanged", offending;
    EXPECT_EQ(TypedTextToAnsi(c.typed, &ansi, &offending), c.ok) << c.typed;
    if (c.ok) {
      EXPECT_EQ(ansi, c.ansi) << c.typed;
    } else {
      EXPECT_EQ(ansi, "unchanged") << c.typed;
      EXPECT_EQ(offending, c.offending) << c.typed;
    }
  }
}

}  // namespace
