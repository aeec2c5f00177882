// Fixed texts of the runs (progress activity words, the double-byte arrow
// of the result lines) in the current ANSI code page. The source holds
// them in UTF-8; each is converted once per code page and kept.
#pragma once

// utf8 must be a string literal (its address is the key).
const char* AnsiText(const char* utf8);
