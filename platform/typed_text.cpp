#include "platform/typed_text.h"

#include "platform/code_page.h"

namespace {

// The length of the UTF-8 sequence starting with lead byte c (1 for a
// byte that cannot start one, so a bad byte is named on its own).
size_t SequenceLength(unsigned char c) {
  if (c >= 0xF0 && c <= 0xF4) return 4;
  if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
  if (c >= 0xC2 && c <= 0xDF) return 2;
  return 1;
}

// The first character of part that does not convert on its own.
std::string FirstOffending(const std::string& part) {
  std::string ansi;
  for (size_t i = 0; i < part.size();) {
    size_t n = SequenceLength(static_cast<unsigned char>(part[i]));
    if (i + n > part.size()) n = part.size() - i;
    std::string one = part.substr(i, n);
    if (!HostToAnsi(one, &ansi)) return one;
    i += n;
  }
  return part;
}

}  // namespace

bool TypedTextToAnsi(const std::string& utf8, std::string* ansi, std::string* offending) {
  // A backslash is a path separator in the engine's paths and patterns;
  // each part between them converts on its own.
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t cut = utf8.find('\\', start);
    std::string part = utf8.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
    std::string converted;
    if (!HostToAnsi(part, &converted)) {
      if (offending != nullptr) *offending = FirstOffending(part);
      return false;
    }
    out += converted;
    if (cut == std::string::npos) break;
    out += '\\';
    start = cut + 1;
  }
  *ansi = std::move(out);
  return true;
}
