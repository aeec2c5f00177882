/*
 * Converts text between UTF-8 and the code page in use, and walks, compares and changes the case
 * of strings in that code page. One process-wide setting, 932 or 65001, picks the path: in 932
 * mode non-ASCII conversions go through iconv descriptors held per thread, while in 65001 mode
 * text is mostly just checked as UTF-8. HostToAnsi and AnsiToHost are strict and report failure;
 * the lossy and escaping functions put a substitute where something does not convert. The string
 * walkers all step through CharNext, so they depend on the same setting.
 */
#include "platform/code_page.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>

namespace {

// Holds only 932 or 65001, since SetCodePage turns every other number into 932.
std::atomic<int> g_codePage{932};
constexpr const char* kCp932 = "CP932";
std::atomic<const char*> g_cp932Name{kCp932};

bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Length of the UTF-8 sequence starting at p, 1 for a byte that starts none.
size_t Utf8Length(const unsigned char* p) {
  // Checks only the lead byte's pattern and the continuation bytes, so overlong forms still count
  // as one sequence. A terminating NUL is no continuation byte, so the loop stops there and never
  // reads past the end of a string.
  unsigned char c = p[0];
  size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
  for (size_t i = 1; i < n; ++i)
    if ((p[i] & 0xC0) != 0x80) return 1;
  return n;
}

bool ValidUtf8(const std::string& s) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
  const unsigned char* end = p + s.size();
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    size_t n;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // Must come before the loop below, which reads n bytes without looking at end.
    if (static_cast<size_t>(end - p) < n) return false;
    for (size_t i = 1; i < n; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Refuses overlong forms, values past U+10FFFF and surrogates: ED A0 80 decodes to 0xD800 and
    // fails. Two-byte forms need no check, because a lead of C2 or more already gives at least
    // 0x80.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    p += n;
  }
  return true;
}

// The valid UTF-8 character at p (before end): its length, and its code
// point in *cp; 0 when the bytes there start none.
size_t Utf8CharAt(const unsigned char* p, const unsigned char* end, uint32_t* cp) {
  const unsigned char c = *p;
  if (c < 0x80) {
    *cp = c;
    return 1;
  }
  size_t n;
  uint32_t v;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    v = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3;
    v = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    v = c & 0x07;
  } else {
    return 0;
  }
  if (static_cast<size_t>(end - p) < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (p[i] & 0x3F);
  }
  if ((n == 3 && v < 0x800) || (n == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF))
    return 0;
  *cp = v;
  return n;
}

// One converter per direction and thread: iconv descriptors are not shareable.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() { Close(); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  void Reopen(const char* to, const char* from) {
    Close();
    cd_ = iconv_open(to, from);
  }

  // Strict: false on any byte that does not convert.
  bool Convert(const std::string& in, std::string* out) {
    if (cd_ == (iconv_t)-1) return false;
    // Puts the descriptor back in its initial state, as an earlier call may have stopped midway
    // through its input.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // Room for four output bytes per input byte and a little over. Running out would count as a
    // failure here, not as a reason to go on. After a failed conversion *out holds leftovers, so
    // it is usable only on true.
    out->assign(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out->data();
    size_t dstLeft = out->size();
    if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == (size_t)-1) return false;
    if (iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == (size_t)-1) return false;
    out->resize(out->size() - dstLeft);
    return true;
  }

  // Lossy: what does not convert becomes '?', one per offending character.
  std::string ConvertLossy(const std::string& in, bool fromCp932) {
    std::string out;
    if (cd_ == (iconv_t)-1) return in;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[256];
    // A full buffer (E2BIG) is no error: src has moved on, and the next round continues with an
    // empty buffer. In all other failures at least one byte is skipped, so the loop ends.
    while (srcLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, dst - buffer);
      if (r == (size_t)-1 && errno != E2BIG) {
        size_t skip = 1;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(src);
        if (fromCp932) {
          if (IsLeadByte(p[0]) && srcLeft > 1) skip = 2;
        } else {
          skip = Utf8Length(p);
        }
        if (skip > srcLeft) skip = srcLeft;
        src += skip;
        srcLeft -= skip;
        out.push_back('?');
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return out;
  }

 private:
  void Close() {
    if (cd_ != (iconv_t)-1) iconv_close(cd_);
    cd_ = (iconv_t)-1;
  }

  iconv_t cd_;
};

// Each thread's pair follows the name in use.
struct Cp932Pair {
  const char* name = nullptr;
  Converter to{"CP932", "UTF-8"};
  Converter from{"UTF-8", "CP932"};
};

// The name is compared by address, not by text. On a thread's first call with the default name
// nothing is reopened, because the pair was constructed with that converter.
Cp932Pair& Cp932() {
  thread_local Cp932Pair pair;
  const char* name = g_cp932Name.load(std::memory_order_relaxed);
  if (pair.name != name) {
    if (pair.name != nullptr || name != kCp932) {
      pair.to.Reopen(name, "UTF-8");
      pair.from.Reopen("UTF-8", name);
    }
    pair.name = name;
  }
  return pair;
}
Converter& ToCp932() { return Cp932().to; }
Converter& FromCp932() { return Cp932().from; }

inline int Fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

}  // namespace

void SetCodePage(int codePage) { g_codePage = codePage == 65001 ? 65001 : 932; }
int CodePage() { return g_codePage; }

bool CodePageConverts() {
  if (g_codePage == 65001) return true;
  // "あ" both ways.
  const std::string utf8 = "\xE3\x81\x82", cp932 = "\x82\xA0";
  std::string to, from;
  return ToCp932().Convert(utf8, &to) && to == cp932 && FromCp932().Convert(cp932, &from) && from == utf8;
}

// Only the pointer is kept, so the string must outlive its use. Each thread reopens its converters
// at its next conversion.
void SetCp932ConverterNameForTesting(const char* name) { g_cp932Name = name == nullptr ? kCp932 : name; }

bool IsLeadByte(unsigned char c) {
  return g_codePage == 932 && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC));
}

const char* CharNext(const char* p) {
  if (*p == '\0') return p;
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  // A lead byte right before the NUL counts as one byte, so the step never jumps over the
  // terminator.
  if (g_codePage == 932) return (IsLeadByte(u[0]) && u[1] != 0) ? p + 2 : p + 1;
  return p + Utf8Length(u);
}

// Going by characters keeps a trail byte from matching: in 932 the character 83 5C ends in the
// byte of a backslash, yet is not one.
const char* FindLastChar(const char* s, char c) {
  const char* found = nullptr;
  for (const char* p = s; *p; p = CharNext(p))
    if (*p == c) found = p;
  return found;
}

bool EndsWithBackslash(const char* s) {
  const char* last = FindLastChar(s, '\\');
  return last != nullptr && last[1] == '\0';
}

void UpperCaseInPlace(char* s) {
  // Stepping by characters leaves trail bytes alone: in 82 61 the second byte equals 'a' but
  // belongs to a double-byte character.
  for (char* p = s; *p; p = const_cast<char*>(CharNext(p)))
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
}

void LowerCaseInPlace(char* s) {
  for (char* p = s; *p; p = const_cast<char*>(CharNext(p)))
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p + 32);
}

int CompareNoCase(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  while (*x && *y) {
    if (IsLeadByte(*x) && x[1] != 0) {
      // A double-byte character compares byte for byte, trail included.
      if (*x != *y) return *x - *y;
      if (x[1] != y[1]) return x[1] - y[1];
      // Both strings hold the same nonzero trail byte here, so stepping two bytes stays inside y
      // as well.
      x += 2;
      y += 2;
      continue;
    }
    // Letters fold to upper case, which sets the order against the signs between the cases: 'a'
    // against '_' gives 65 - 95, so 'a' sorts first.
    int fx = Fold(*x), fy = Fold(*y);
    if (fx != fy) return fx - fy;
    ++x;
    ++y;
  }
  return Fold(*x) - Fold(*y);
}

size_t CharCount(const char* s) {
  size_t n = 0;
  for (const char* p = s; *p; p = CharNext(p)) ++n;
  return n;
}

bool HostToAnsi(const std::string& host, std::string* ansi) {
  // A backslash is an ordinary character in a Linux name but a separator in a Windows path, so
  // such a name has no ANSI form.
  if (host.find('\\') != std::string::npos) return false;
  if (IsAscii(host)) {
    *ansi = host;
    return true;
  }
  if (g_codePage == 65001) {
    if (!ValidUtf8(host)) return false;
    *ansi = host;
    return true;
  }
  std::string converted, back;
  if (!ToCp932().Convert(host, &converted)) return false;
  // The way back must give the same bytes, or the ANSI name would lead to a different host name.
  if (!FromCp932().Convert(converted, &back) || back != host) return false;
  *ansi = std::move(converted);
  return true;
}

bool AnsiToHost(const std::string& ansi, std::string* host) {
  if (IsAscii(ansi)) {
    *host = ansi;
    return true;
  }
  if (g_codePage == 65001) {
    if (!ValidUtf8(ansi)) return false;
    *host = ansi;
    return true;
  }
  return FromCp932().Convert(ansi, host);
}

std::string AnsiToUtf8Lossy(const std::string& ansi) {
  if (IsAscii(ansi)) return ansi;
  if (g_codePage == 65001) {
    if (ValidUtf8(ansi)) return ansi;
    // Converting UTF-8 to itself changes nothing valid; it serves to stop at the bad bytes, which
    // become '?'.
    thread_local Converter utf8("UTF-8", "UTF-8");
    return utf8.ConvertLossy(ansi, false);
  }
  return FromCp932().ConvertLossy(ansi, true);
}

std::string Utf8ToAnsiLossy(const std::string& utf8) {
  if (IsAscii(utf8)) return utf8;
  if (g_codePage == 65001) {
    if (ValidUtf8(utf8)) return utf8;
    thread_local Converter utf8c("UTF-8", "UTF-8");
    return utf8c.ConvertLossy(utf8, false);
  }
  return ToCp932().ConvertLossy(utf8, false);
}

std::string Utf8ToAnsiEscaped(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char* end = p + utf8.size();
  auto escape = [&out](uint32_t unit) {
    char text[16];
    std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(unit));
    out += text;
  };
  while (p < end) {
    uint32_t cp = 0;
    const size_t n = Utf8CharAt(p, end, &cp);
    if (n == 0) {
      escape(0xFFFD);
      ++p;
      continue;
    }
    const std::string character(reinterpret_cast<const char*>(p), n);
    p += n;
    std::string ansi;
    if (n == 1 || g_codePage == 65001) {
      // ASCII is copied without asking HostToAnsi, which would refuse a backslash.
      out += character;
    } else if (HostToAnsi(character, &ansi)) {
      out += ansi;
    } else if (cp > 0xFFFF) {
      escape(0xD800 + ((cp - 0x10000) >> 10));
      escape(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      escape(cp);
    }
  }
  return out;
}

// Independent of the code page and of iconv. Each byte that starts no valid character gives its
// own '?', so an encoded surrogate such as ED A0 80 becomes three.
std::string Utf8Valid(const std::string& utf8) {
  if (ValidUtf8(utf8)) return utf8;
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char* end = p + utf8.size();
  while (p < end) {
    uint32_t cp = 0;
    const size_t n = Utf8CharAt(p, end, &cp);
    if (n == 0) {
      out += '?';
      ++p;
    } else {
      out.append(reinterpret_cast<const char*>(p), n);
      p += n;
    }
  }
  return out;
}
