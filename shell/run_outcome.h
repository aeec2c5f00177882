// How a run ended, as the front ends report it to scripts (the summary of
// --json) and keep it in the run history: one record, written as the same
// JSON members wherever it goes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shell/json_line.h"
#include "shell/run_tally.h"

struct RunOutcome {
  std::string command;    // the run's command word: backup restore view test index run
  std::string saveSet;    // UTF-8; empty when the run has none (a procedure run)
  std::string procedure;  // the procedure file (host path) of a procedure run, else empty
  std::string recipe;     // UTF-8 title of the recipe that did not complete, else empty
  std::string result;     // RunResultWord
  int exitStatus = 0;     // 0 done, 1 failed or stopped, 3 mismatches, 4 something left undone
  int64_t entries = 0;
  int64_t bytesRead = 0;
  int64_t bytesWritten = 0;
  double seconds = 0;
  std::vector<std::string> shortfalls;  // ShortfallName of each kind counted
};

// "ok" (status 0), "incomplete" (4), "mismatch" (3), "stopped" (1 after
// the user's stop), "failed" (1 otherwise, and any other status).
const char* RunResultWord(int exitStatus, bool stopped);
// unreadable incomplete not_storable refused skipped not_matching
// unwritten no_log no_file_matched.
const char* ShortfallName(Shortfall why);

// The outcome of the run the tally counted: result, counts and shortfalls
// from it; the caller fills the names.
RunOutcome OutcomeOfRun(const std::string& command, int exitStatus, const RunTally& tally, double seconds);

// A path for the outcome: the host path the drive table gives, else the
// Windows path; UTF-8.
std::string OutcomePath(const char* windowsPath);

// The members command, save_set, entries, bytes_read, bytes_written,
// seconds, result, exit_status and shortfalls, in this order.
void AddOutcomeFields(JsonLine& line, const RunOutcome& outcome);
