/*
 * Turns the embedded text, one "id, tab, text" line per resource, into a map from id to UTF-8 text
 * on the first lookup. StringResourceUtf8 hands out the text as the map holds it. LoadString
 * converts it to the current code page at each call, so a change of code page needs no new parse,
 * then cuts it to the caller's buffer. The map does not change after the parse, so lookups take no
 * lock.
 */
#include "shell/string_resources.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/code_page.h"

extern const unsigned char kStringResourceText[];
extern const size_t kStringResourceSize;

namespace {

// Resource id -> UTF-8 text, parsed once from the embedded file.
const std::map<uint32_t, std::string>& Resources() {
  static std::map<uint32_t, std::string> table;
  static std::once_flag once;
  std::call_once(once, [] {
    const char* p = reinterpret_cast<const char*>(kStringResourceText);
    const char* end = p + kStringResourceSize;
    while (p < end) {
      const char* eol = static_cast<const char*>(memchr(p, '\n', end - p));
      // The last line may lack its newline; it then runs to the end of the data.
      if (!eol) eol = end;
      std::string line(p, eol);
      p = eol + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      size_t tab = line.find('\t');
      if (tab == std::string::npos || tab == 0) continue;
      uint32_t id = 0;
      bool digits = true;
      for (size_t i = 0; i < tab; ++i) {
        if (line[i] < '0' || line[i] > '9') digits = false;
        else id = id * 10 + (line[i] - '0');
      }
      if (!digits) continue;
      std::string text;
      for (size_t i = tab + 1; i < line.size(); ++i) {
        char c = line[i];
        // "\n" and "\r" become control characters; after a backslash any other character stands
        // for itself, so a doubled backslash gives one. A lone backslash at the end of the line is
        // kept.
        if (c == '\\' && i + 1 < line.size()) {
          char e = line[++i];
          if (e == 'n') c = '\n';
          else if (e == 'r') c = '\r';
          else c = e;
        }
        text.push_back(c);
      }
      // A later line with the same id replaces the earlier one.
      table[id] = std::move(text);
    }
  });
  return table;
}

}  // namespace

std::string StringResourceUtf8(uint32_t id) {
  const auto& table = Resources();
  auto it = table.find(id);
  return it == table.end() ? std::string() : it->second;
}

uint32_t LoadString(uint32_t id, char* out, uint32_t size) {
  if (size == 0) return 0;
  out[0] = '\0';
  const auto& table = Resources();
  auto it = table.find(id);
  if (it == table.end()) return 0;
  std::string text = CodePage() == 65001 ? it->second : Utf8ToAnsiLossy(it->second);
  size_t n = text.size();
  // Under 932, two double-byte characters (4 bytes) with size 4 leave room for 3: the first step
  // makes keep 2, the second would make it 4, so 2 bytes are copied.
  if (n > size - 1) {
    // Cut before a character that would not fit whole.
    size_t keep = 0;
    const char* s = text.c_str();
    while (keep < size - 1) {
      size_t step;
      if (CodePage() == 65001) {
        step = 1;
        while (keep + step < n && (static_cast<unsigned char>(s[keep + step]) & 0xC0) == 0x80) ++step;
      } else {
        step = CharNext(s + keep) - (s + keep);
      }
      // A step of 0 would never advance keep, so it ends the loop too.
      if (step == 0 || keep + step > size - 1) break;
      keep += step;
    }
    n = keep;
  }
  memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<uint32_t>(n);
}
