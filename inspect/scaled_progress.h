// Progress calls take signed 32-bit counts; sizes and positions of 2 GiB
// and more are scaled down together so that the bar still moves evenly.
#pragma once
#include <cstdint>

inline void ScaledProgress(void (*progress)(int32_t, int32_t), uint64_t done, uint64_t total) {
  while (total > 0x7FFFFFFF) {
    total >>= 1;
    done >>= 1;
  }
  progress(static_cast<int32_t>(done), static_cast<int32_t>(total));
}
