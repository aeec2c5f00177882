#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/platform/platform_fixture.h"

namespace {

class CodePageTest : public PlatformFixture {};

// The second byte is 0x5C, the backslash; the one of kA below is 0x41, the letter A. A scan byte
// by byte would trip over both.
const std::string kHyo = "\x95\x5C";  // "表"
const std::string kA = "\x83\x41";    // "ア"

TEST_F(CodePageTest, ScansRespectLeadBytes) {
  std::string s = "a" + kHyo + "b" + kA;
  EXPECT_EQ(CharCount(s.c_str()), 4u);
  EXPECT_EQ(CharNext(s.c_str() + 1), s.c_str() + 3);
  EXPECT_EQ(FindLastChar(kHyo.c_str(), '\\'), nullptr);
  std::string path = "C:\\" + kHyo + "\\" + kHyo;
  // The separator is at 5 and the last character fills 6 and 7; its second byte also equals a
  // backslash and must not be found.
  EXPECT_EQ(FindLastChar(path.c_str(), '\\'), path.c_str() + 5);
  std::string dotted = kHyo + "." + kHyo;
  EXPECT_EQ(FindLastChar(dotted.c_str(), '.'), dotted.c_str() + 2);
  // A lone lead byte at the end is one character, not a reason to run off.
  std::string torn = "x\x95";
  EXPECT_EQ(CharCount(torn.c_str()), 2u);
}

TEST_F(CodePageTest, CaseFoldingLeavesTrailBytesAlone) {
  // The pair 83 61 differs from kA only by what would be a change of case in ASCII, so folding it
  // would give another character.
  std::string s = "ab" + kA + "\x83\x61" + "z";
  UpperCaseInPlace(s.data());
  EXPECT_EQ(s, "AB" + kA + "\x83\x61" + "Z");
  LowerCaseInPlace(s.data());
  EXPECT_EQ(s, "ab" + kA + "\x83\x61" + "z");
  EXPECT_EQ(CompareNoCase(("x" + kA).c_str(), ("X" + kA).c_str()), 0);
  EXPECT_NE(CompareNoCase(kA.c_str(), "\x83\x61"), 0);
  EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
  EXPECT_GT(CompareNoCase("abcd", "ABC"), 0);
}

TEST_F(CodePageTest, HostNamesConvertBothWays) {
  struct Case {
    const char* host;
    const char* ansi;  // null: not representable
  } cases[] = {
      {"plain.txt", "plain.txt"},
      {"表示.txt", "\x95\x5C\x8E\xA6.txt"},
      {"ｶﾅ", "\xB6\xC5"},
      {"a\\b", nullptr},
      {"\xC2\xA5", nullptr},          // yen sign: would come back as a backslash
      {"\xE2\x80\xBE", nullptr},      // overline: would come back as '~'
      {"\xF0\x9F\x98\x80", nullptr},  // no such character
      {"\xFF\xFE", nullptr},          // not UTF-8
  };
  SetCodePage(932);
  for (const Case& c : cases) {
    std::string ansi;
    bool ok = HostToAnsi(c.host, &ansi);
    EXPECT_EQ(ok, c.ansi != nullptr) << c.host;
    if (!ok || c.ansi == nullptr) continue;
    EXPECT_EQ(ansi, c.ansi);
    std::string back;
    ASSERT_TRUE(AnsiToHost(ansi, &back));
    EXPECT_EQ(back, c.host);
  }
  std::string host;
  EXPECT_FALSE(AnsiToHost("\x85\x40", &host));  // unassigned
  // The unassigned pair gives one '?', not one for each byte.
  EXPECT_EQ(AnsiToUtf8Lossy("ok\x85\x40" + kHyo), "ok?表");
  EXPECT_EQ(Utf8ToAnsiLossy("x\xF0\x9F\x98\x80y"), "x?y");
}

TEST_F(CodePageTest, Utf8CodePageIsTheAlternative) {
  SetCodePage(65001);
  EXPECT_EQ(CodePage(), 65001);
  EXPECT_FALSE(IsLeadByte(0x95));
  std::string s = "表\\x";
  EXPECT_EQ(FindLastChar(s.c_str(), '\\'), s.c_str() + 3);
  EXPECT_EQ(CharCount("表x"), 2u);
  std::string ansi;
  EXPECT_TRUE(HostToAnsi("\xF0\x9F\x98\x80", &ansi));
  EXPECT_FALSE(HostToAnsi("\xC0\xAF", &ansi));  // overlong '/'
  SetCodePage(1252);
  // An unsupported number selects 932 and does not keep the UTF-8 set before.
  EXPECT_EQ(CodePage(), 932);
}

// A log in the code page: what it holds as itself stays, every other
// character becomes \uXXXX, never a '?' nor a look-alike.
TEST_F(CodePageTest, EscapedTextKeepsWhatTheCodePageHoldsAndEscapesTheRest) {
  struct Case {
    int codePage;
    std::string utf8;
    std::string ansi;
  };
  const Case cases[] = {
      {932, "C:\\a b.txt", "C:\\a b.txt"},
      {932, "\u8868\\x", kHyo + "\\x"},                   // 表 ends in 0x5C and stays itself
      {932, "\uFF5E", "\x81\x60"},                           // FULLWIDTH TILDE is 932's own
      {932, "\u301C\u6CE2", "\\u301C\x94\x67"},             // 〜 would come back as U+FF5E
      {932, "caf\u00E9.txt", "caf\\u00E9.txt"},
      {932, "\u00A5", "\\u00A5"},                            // never the backslash byte
      {932, "\U0001F600", "\\uD83D\\uDE00"},
      {932, "a\xE9" "b", "a\\uFFFDb"},                          // a byte that starts no character
      {932, "\xE3\x81", "\\uFFFD\\uFFFD"},                  // a character cut short
      {65001, "caf\u00E9 \u301C", "caf\u00E9 \u301C"},
      {65001, "a\xFF" "b", "a\\uFFFDb"},
  };
  for (const Case& c : cases) {
    SetCodePage(c.codePage);
    EXPECT_EQ(Utf8ToAnsiEscaped(c.utf8), c.ansi) << c.utf8;
  }
  SetCodePage(932);
  EXPECT_EQ(Utf8Valid("caf\u00E9"), "caf\u00E9");
  EXPECT_EQ(Utf8Valid("a\xE9" "b\xE3\x81"), "a?b??");
}

}  // namespace
