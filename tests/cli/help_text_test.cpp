#include "cli/help_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int Columns(const std::string& s) {
  int n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++n;
    } else if (c >= 0xC0) {
      n += 2;
    }
  }
  return n;
}

TEST(HelpTextTest, LinesBreakAtSpacesAndBetweenWideCharactersOnly) {
  struct Case {
    std::string text;
    int columns;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 100, {"one two three"}},
      {"a --very-long-option b", 5, {"a", "--very-long-option", "b"}},  // a word is never cut
      {"あいうえお", 6, {"あいう", "えお"}},
      // A closing mark never begins a line: "う、" goes on together.
      {"あいう、えお", 6, {"あい", "う、え", "お"}},
      // An opening mark never ends a line.
      {"あい「うえ」", 6, {"あい", "「う", "え」"}},
      // ASCII words inside Japanese keep whole, and the spaces around them.
      {"これは --mask です", 10, {"これは", "--mask で", "す"}},
      {"", 10, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapText(c.text, c.columns), c.lines) << c.text;
}

TEST(HelpTextTest, NoLineIsWiderThanAskedUnlessOneWordIs) {
  const std::string text =
      "正常に終了したが未処理のものが残った: 開けないか読めないファイル、格納できない名前、リストアで拒否されたか"
      "飛ばされた項目 and some English words in between (with --options)";
  for (int columns = 8; columns <= 40; ++columns) {
    std::string joined;
    for (const std::string& line : WrapText(text, columns)) {
      EXPECT_TRUE(Columns(line) <= columns || line.find(' ') == std::string::npos) << line;
      joined += line;
    }
    // Nothing is lost but the spaces where lines break.
    std::string a, b;
    for (char ch : joined) if (ch != ' ') a += ch;
    for (char ch : text) if (ch != ' ') b += ch;
    EXPECT_EQ(a, b) << columns;
  }
}

}  // namespace
