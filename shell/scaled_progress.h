// Progress calls take signed 32-bit counts; sizes and positions of 2 GiB
// and more are halved together until the total fits, so the bar still
// moves in proportion.
#pragma once
#include <cstdint>

// A negative count (a size or position that could not be had) is shown as
// 0; a done beyond the scaled total is cut to the largest count.
void ScaledProgress(void (*progress)(int32_t done, int32_t total), int64_t done, int64_t total);
