// The string resources compiled into the program (resources/strings.txt):
// string resource 1 is the version text, 2001 upwards the messages.
// Texts come in the current ANSI code page (CP932 bytes under 932, UTF-8
// under 65001).
#pragma once
#include <cstdint>
#include <string>

// LoadString: copies the text of resource id into out, cut to size - 1
// bytes (never inside a double-byte character) and NUL-terminated; returns
// the length copied, 0 when the id has no text (out is then "").
uint32_t LoadString(uint32_t id, char* out, uint32_t size);
// The text of resource id as the table holds it, in UTF-8 whatever the code
// page; "" when the id has none.
std::string StringResourceUtf8(uint32_t id);
