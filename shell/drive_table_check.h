// The start-up check of the drive table: each [Drives] line the table
// reader refused is named to the user with message 2148, by both front
// ends, once the message table is loaded.
#pragma once
#include <string>
#include <vector>

// How a refused line is quoted in its message: the line whole when it
// holds at most 80 bytes, else its first 80 bytes or fewer, never cutting
// a character of the line's UTF-8 text, followed by "…".
std::string DriveLineQuote(const std::string& line);

// One text per refused line, in the ANSI code page (the line's own text
// shown as well as the code page allows); empty when every line was taken.
std::vector<std::string> RefusedDriveLineTexts();
