// The progress line of tlbx on stderr: the whole run from the run tally
// (entries done of planned, bytes, rate, time left), redrawn at most ten
// times a second, and the summary line at the end of a run.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "shell/run_tally.h"

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts timing a run. plannedBytes, when not negative, is what the run
  // will cover if the tally does not say (the volume files of a set).
  void Start(int64_t plannedBytes);
  // The fraction of the current entry done, from the run's progress calls.
  void EntryFraction(int32_t done, int32_t total);
  // The text of the bar now, or "" when it is not yet time to redraw.
  std::string Due(Clock::time_point now);
  // The bar's text regardless of the time.
  std::string Text(Clock::time_point now) const;
  // The time since Start.
  double ElapsedSeconds(Clock::time_point now) const;
  // "N entries, X read, Y written (Z%), T s, R/s".
  std::string Summary(Clock::time_point now) const;
  int redraws() const { return redraws_; }

 private:
  int64_t BytesDone() const;
  int64_t PlannedBytes() const;

  Clock::time_point start_{};
  Clock::time_point lastDraw_{};
  int64_t plannedBytes_ = -1;
  double fraction_ = 0;
  bool drawn_ = false;
  int redraws_ = 0;
};

// 1536 -> "1.5 KiB".
std::string ByteText(double bytes);
// The text cut to fit `columns` terminal columns, a character beyond
// ASCII counting as two (as the Japanese ones are), never inside one.
std::string FitColumns(const std::string& utf8, int columns);
