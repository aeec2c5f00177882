#include "shell/drive_table_check.h"

#include <cstdio>

#include "platform/code_page.h"
#include "platform/drives.h"
#include "shell/message_ids.h"
#include "shell/run_services.h"

namespace {

constexpr size_t kQuotedBytes = 80;

// Bytes of the character starting at s[i]: its lead byte's count when the
// continuation bytes follow within s, else 1 (a stray byte stands alone).
size_t CharacterBytes(const std::string& s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
  if (i + n > s.size()) return 1;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

}  // namespace

std::string DriveLineQuote(const std::string& line) {
  if (line.size() <= kQuotedBytes) return line;
  size_t end = 0;
  while (end < line.size()) {
    size_t n = CharacterBytes(line, end);
    if (end + n > kQuotedBytes) break;
    end += n;
  }
  return line.substr(0, end) + "\u2026";
}

std::vector<std::string> RefusedDriveLineTexts() {
  std::vector<std::string> texts;
  for (const std::string& line : RefusedDriveLines()) {
    char text[2048];
    std::snprintf(text, sizeof text, msg(kMsgDriveLineRefused), Utf8ToAnsiLossy(DriveLineQuote(line)).c_str());
    texts.push_back(text);
  }
  return texts;
}
