// Text a user typed, on a command line or in an edit field, taken into the
// ANSI code page for the engine: names, paths, masks, patterns, titles.
// Both front ends pass every typed text through here, so what reaches the
// engine is exactly what was typed.
//
// The conversion is exact: each character must have a form of its own in
// the code page that converts back to the same character. Nothing is ever
// replaced by '?', which the engine would take as a wildcard.
#pragma once
#include <string>

// UTF-8 -> ANSI (932 or 65001). False when the text is not valid UTF-8 or
// holds a character the code page cannot hold; *offending, when given,
// then receives the first such character (UTF-8, or the bad bytes).
bool TypedTextToAnsi(const std::string& utf8, std::string* ansi, std::string* offending = nullptr);
