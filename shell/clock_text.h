// The status dialogs' clock texts.
#pragma once
#include <cstdint>
#include <string>

// "%d:%02d:%02d" of the current local time (9:05:03).
std::string StartTimeText();
// "%ld:%02ld:%02ld" of a count of seconds (1:02:05 for 3725).
std::string ElapsedTimeText(uint32_t seconds);
