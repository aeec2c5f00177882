// The desktop application from its command line to its exit status:
// at most one argument, a procedure file (a drive path, or a host path
// mapped through the drive table); more arguments give a usage line on
// stderr and 2. A second start brings the first to the front and ends
// with 0, or, when it was given a procedure file, says on stderr that the
// procedure was not run and ends with 1. Without a display it says so on
// stderr, names tlbx, and ends with kNoDisplayStatus.
#pragma once
#include <string>

constexpr int kNoDisplayStatus = 3;

int RunTallybox(int argc, char** argv);

// The argument as a Windows path in the ANSI code page (kMaxPath bytes);
// false with the reason in *why when it cannot be one.
bool ProcedureArgument(const std::string& word, char* out, std::string* why);
