// Line breaking of the help's texts, English and Japanese alike.
#pragma once
#include <string>
#include <vector>

// The text in lines of at most `columns` terminal columns (a character
// beyond ASCII counting as two): broken at spaces, and between two wide
// characters, never before a closing mark (、。）」) nor inside a word.
// A word longer than a line stands on a line of its own.
std::vector<std::string> WrapText(const std::string& utf8, int columns);
