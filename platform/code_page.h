// The ANSI code page: 932 (Shift-JIS through iconv's "CP932") by default,
// 65001 (UTF-8) when CodePage=65001 in [Generic] of TLBX32.INI. Every scan
// of a name is lead-byte aware in 932 (lead bytes 0x81-0x9F, 0xE0-0xFC).
#pragma once
#include <cstddef>
#include <string>

void SetCodePage(int codePage);  // 932 or 65001
int CodePage();

bool IsLeadByte(unsigned char c);
// The next character after p (skips a lead byte and its trail byte).
const char* CharNext(const char* p);
// Last occurrence of c (a single-byte character) in s, lead-byte aware; null if none.
const char* FindLastChar(const char* s, char c);
// The last character of s is a backslash, not the trail byte 0x5C of a
// double-byte character (表, 能, 予, 十, ソ end in one).
bool EndsWithBackslash(const char* s);
// Upper-cases single-byte letters only, never trail bytes.
void UpperCaseInPlace(char* s);
void LowerCaseInPlace(char* s);
// Case-insensitive comparison of single-byte letters; <0, 0, >0.
int CompareNoCase(const char* a, const char* b);
// Characters in s, a double-byte character counting as one.
size_t CharCount(const char* s);

// Host (UTF-8) -> ANSI; false when the name does not convert back to
// exactly the same bytes (not representable).
bool HostToAnsi(const std::string& host, std::string* ansi);
// ANSI -> host; false when the bytes are not valid in the code page.
bool AnsiToHost(const std::string& ansi, std::string* host);
// Whether the converters the code page needs work (65001 needs none): a
// missing CP932 module would make every name outside ASCII count as not
// representable. The front ends ask once at start-up.
bool CodePageConverts();
// Tests: open the CP932 converters under this name instead (null: "CP932").
// The name must stay valid while it is in use.
void SetCp932ConverterNameForTesting(const char* name);

// ANSI -> UTF-8 for terminals and logs; invalid bytes become '?'.
std::string AnsiToUtf8Lossy(const std::string& ansi);
// UTF-8 -> ANSI for texts; what does not convert becomes '?'.
std::string Utf8ToAnsiLossy(const std::string& utf8);
// UTF-8 -> ANSI for a log written in the code page: each character the
// code page does not hold as itself (one that comes back as another, as
// U+301C does through 932) is written "\uXXXX", above U+FFFF as its
// UTF-16 pair; a byte that starts no UTF-8 character as "\uFFFD".
std::string Utf8ToAnsiEscaped(const std::string& utf8);
// The text with each byte that starts no UTF-8 character as '?'.
std::string Utf8Valid(const std::string& utf8);
