/*
 * Computes a progress bar's fill and percent text and remembers the last drawn edge.
 */
#include "shell/progress_bar.h"

#include <cstdio>

namespace {
int32_t lastEdge = -1;
}

ProgressBar ComputeProgressBar(int32_t l, int32_t r, int32_t total, int32_t done) {
  if (total < 1) return {r, "100%"};
  const double ratio = static_cast<double>(done) / static_cast<double>(total);
  ProgressBar bar;
  // With l 10, r 210, total 3 and done 1, right is 10 + 66 = 76 and the text 33%.
  bar.right = l + static_cast<int32_t>(ratio * (r - l));
  char text[24];
  std::snprintf(text, sizeof text, "%d%%", static_cast<int>(ratio * 100));
  bar.text = text;
  return bar;
}

int32_t LastProgressEdge() { return lastEdge; }

void NoteProgressDrawn(int32_t right, int32_t r) { lastEdge = right == r ? -1 : right; }

void ResetProgressEdge() { lastEdge = -1; }
