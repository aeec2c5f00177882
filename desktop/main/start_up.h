// The desktop application from its command line to its exit status:
// at most one argument, a procedure file (a drive path, or a host path
// mapped through the drive table); more arguments give a usage line on
// stderr and 2. A second start brings the first to the front and ends
// with 0, or, when it was given a procedure file, says on stderr that the
// procedure was not run and ends with 1. Without a display it says so on
// stderr, names tlbx, and ends with kNoDisplayStatus. A settings folder
// that cannot be written is said in a message box once the window shows.
#pragma once
#include <string>

constexpr int kNoDisplayStatus = 3;

int RunTallybox(int argc, char** argv);

// True when this process can make files in the settings folder; when it
// cannot, the start says once that settings will not be saved.
bool SettingsFolderWritable(const std::string& folder);

// The argument as a Windows path in the ANSI code page (kMaxPath bytes);
// false with the reason in *why when it cannot be one.
bool ProcedureArgument(const std::string& word, char* out, std::string* why);
