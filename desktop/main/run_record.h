// What the desktop application does when a run's worker has returned: the
// run goes into the run history (as tlbx's runs do), and a procedure run
// started unattended (tallybox FILE.PRC) that did not go well, or any as
// Notify= says, is told to the desktop. Called on the worker's thread.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

using RunClock = std::chrono::steady_clock;

// The procedure file (Windows path) the next procedure run runs, and
// whether it was given on the command line.
void SetNextProcedureRun(const char* windowsPath, bool unattended);

// `command` is the run's word (backup restore view test index run);
// result the worker's (1 complete), mismatches its check-code mismatches.
void RecordRun(const char* command, int result, int64_t mismatches, RunClock::time_point began);
