// The run history: one JSON line per run, appended by both front ends
// to history.jsonl in the settings folder (locked through history.lock),
// which keeps the last kRunHistoryRuns runs.
#pragma once
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "shell/json_fields.h"
#include "shell/run_outcome.h"

constexpr size_t kRunHistoryRuns = 1000;

// "2027-01-04T09:15:02+09:00": local time with its offset.
std::string IsoLocalTime(time_t when);

// The history line of a run that ended at `when`: time, front_end, the
// outcome's members (AddOutcomeFields), procedure and recipe.
std::string RunHistoryLine(const RunOutcome& outcome, const char* frontEnd, time_t when);

// Appends the run that ends now. False when the history cannot be written
// (the run's result stands; the caller may say so).
bool AppendRunHistory(const RunOutcome& outcome, const char* frontEnd);

// The runs kept, oldest first; lines that are not JSON objects are left
// out. False when the history exists and cannot be read.
bool ReadRunHistory(std::vector<JsonFields>* runs);
