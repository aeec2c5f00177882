// The start-up check of the ANSI code page: without iconv's CP932 module
// every name outside ASCII would count as not representable, one name at a
// time. Each front end asks once, after the platform layer has started
// (it reads CodePage), and shows the text when the check fails.
#pragma once
#include <string>

// True when the code page converts; otherwise false, with *utf8Text (if
// given) holding message 2140 in UTF-8, since the code page cannot carry it.
bool CodePageUsable(std::string* utf8Text);
