// The arithmetic of a status dialog's progress bar (DrawProgress) and the
// one right edge shared by the three dialogs.
#pragma once
#include <cstdint>
#include <string>

struct ProgressBar {
  int32_t right;     // right edge of the filled part
  std::string text;  // "33%"
};

// total < 1: a full bar and "100%"; otherwise the edge l + trunc(done /
// total * (r - l)) and trunc(done / total * 100) followed by "%".
ProgressBar ComputeProgressBar(int32_t l, int32_t r, int32_t total, int32_t done);

// The last drawn right edge (-1 at start and after a full bar). A bar is
// drawn only when its edge differs; NoteProgressDrawn remembers it (or -1
// when it equals r).
int32_t LastProgressEdge();
void NoteProgressDrawn(int32_t right, int32_t r);
void ResetProgressEdge();
