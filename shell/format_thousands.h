// FormatThousands: a 32-bit unsigned value in decimal with a comma before
// every group of three digits from the right ("1,200,000"). The result
// lives in one buffer per thread, overwritten by the next call.
#pragma once
#include <cstdint>

const char* FormatThousands(uint32_t value);
