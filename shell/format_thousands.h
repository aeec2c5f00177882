// FormatThousands: a 32-bit unsigned value in decimal with a comma before
// every group of three digits from the right ("1,200,000"). The result
// lives in a per-thread buffer that stays valid for the next
// kFormatThousandsBuffers - 1 calls on the same thread, so several results
// can go into one formatted line.
#pragma once
#include <cstdint>

constexpr int kFormatThousandsBuffers = 8;

const char* FormatThousands(uint32_t value);
