// What tlbx does when a command's run has ended: the run goes into the run
// history.
#pragma once
#include <cstdint>
#include <string>

#include "cli/terminal_host.h"

// The procedure file (host path) `tlbx run` ran.
extern std::string RunProcedurePath;

// After `command` returned `status`: nothing when it began no run.
void FinishRun(const char* command, int status, const TerminalHost& host);
