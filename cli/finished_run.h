// What tlbx does when a command's run has ended: the run goes into the run
// history, and a procedure run that did not go well (or any, as --notify
// and Notify= say) is told to the desktop.
#pragma once
#include <cstdint>
#include <string>

#include "cli/terminal_host.h"

// The procedure file (host path) `tlbx run` ran, and its --notify choice
// (-1: none given, Notify= holds).
extern std::string RunProcedurePath;
// The save set (OutcomePath) of a command whose job record is its own;
// the others' are read from the engine's records.
extern std::string RunSaveSetPath;
extern int32_t RunNotifyChoice;

// After `command` returned `status`: nothing when it began no run.
void FinishRun(const char* command, int status, TerminalHost& host);
