#include "cli/help_text.h"

#include <algorithm>
#include <cstring>

namespace {

size_t CharLength(unsigned char c) { return c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

// Marks that close a phrase: a line never begins with one.
bool IsClosingMark(const std::string& ch) {
  static const char* const kMarks[] = {"、", "。", "）", "」", "』", "，", "．", "・", "ー", "ァ", "ィ", "ゥ",
                                       "ェ", "ォ", "ッ", "ャ", "ュ", "ョ", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "っ",
                                       "ゃ", "ゅ", "ょ", "：", "！", "？"};
  for (const char* m : kMarks) {
    if (ch == m) return true;
  }
  return false;
}

// Marks that open a phrase: a line never ends with one.
bool IsOpeningMark(const std::string& ch) { return ch == "（" || ch == "「" || ch == "『"; }

struct Unit {
  std::string text;
  int width = 0;
  bool spaceBefore = false;
};

// The text as units that are never broken inside: an ASCII word with any
// wide characters glued to it by the marks above, or one wide character.
std::vector<Unit> Units(const std::string& s) {
  std::vector<Unit> units;
  bool space = false;
  bool glueNext = false;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ') {
      space = true;
      glueNext = false;
      ++i;
      continue;
    }
    const size_t n = std::min(CharLength(c), s.size() - i);
    const std::string ch = s.substr(i, n);
    const bool wide = c >= 0x80;
    const bool previousAscii = !units.empty() && !units.back().text.empty() &&
                               static_cast<unsigned char>(units.back().text.back()) < 0x80;
    const bool glue = !units.empty() && !space &&
                      (glueNext || IsClosingMark(ch) || (!wide && previousAscii));
    if (glue) {
      units.back().text += ch;
      units.back().width += wide ? 2 : 1;
    } else {
      units.push_back({ch, wide ? 2 : 1, space && !units.empty()});
    }
    glueNext = IsOpeningMark(ch);
    space = false;
    i += n;
  }
  return units;
}

}  // namespace

std::vector<std::string> WrapText(const std::string& utf8, int columns) {
  std::vector<std::string> lines;
  std::string line;
  int used = 0;
  for (const Unit& u : Units(utf8)) {
    const int gap = u.spaceBefore && !line.empty() ? 1 : 0;
    if (!line.empty() && used + gap + u.width > columns) {
      lines.push_back(line);
      line.clear();
      used = 0;
    }
    if (!line.empty() && u.spaceBefore) {
      line += ' ';
      ++used;
    }
    line += u.text;
    used += u.width;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}
