/*
 * Fits a 64-bit progress pair into the 32-bit counts of a callback.
 */
#include "shell/scaled_progress.h"

void ScaledProgress(void (*progress)(int32_t, int32_t), int64_t done, int64_t total) {
  if (done < 0) done = 0;
  if (total < 0) total = 0;
  // A total of 4294967296 is halved twice, to 1073741824.
  while (total > INT32_MAX) {
    total >>= 1;
    done >>= 1;
  }
  if (done > INT32_MAX) done = INT32_MAX;
  progress(static_cast<int32_t>(done), static_cast<int32_t>(total));
}
