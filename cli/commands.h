// The subcommands of tlbx. Each takes the words after its name and
// returns the exit status, taken from the run's result and its tally.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/terminal_host.h"

constexpr int kExitOk = 0;          // done, all of it
constexpr int kExitFailed = 1;      // failed or stopped
constexpr int kExitUsage = 2;       // refused before the run: bad command line or input
constexpr int kExitMismatches = 3;  // a test or restore that found check-code mismatches
constexpr int kExitIncomplete = 4;  // ended normally but left something undone

int BackupSubcommand(Arguments& args, TerminalHost& host);
int RestoreSubcommand(Arguments& args, TerminalHost& host);
int ViewSubcommand(Arguments& args, TerminalHost& host);
int TestSubcommand(Arguments& args, TerminalHost& host);
int IndexSubcommand(Arguments& args, TerminalHost& host);
int RunSubcommand(Arguments& args, TerminalHost& host);
int ProcedureSubcommand(Arguments& args, TerminalHost& host);
int ExcludeSubcommand(Arguments& args, TerminalHost& host);
int CompareSubcommand(Arguments& args, TerminalHost& host);
int ScheduleSubcommand(Arguments& args, TerminalHost& host);
int HistorySubcommand(Arguments& args, TerminalHost& host);

// The status of a run that returned `result` (1 complete): 1 unless
// complete, then 3 with mismatches, 4 with shortfalls in the tally, else 0.
int StatusOfRun(int result, int32_t mismatches);

// Loads an index file named on the command line into the index list:
// kExitOk, kExitUsage or kExitFailed (with a message on stderr). A file
// shorter than the index header or with another version word is refused.
int LoadIndexArgument(const std::string& word);

// Checks before a run, each with a message naming the fault on stderr:
// the drive folder of a Windows path exists; with `medium`, a removable
// drive's folder is mounted, unless the user is at a terminal to insert
// the medium when asked.
bool DriveUsable(const char* windowsPath, bool medium, const TerminalHost& host);
// A path on a removable drive has its medium there (a source or a
// destination, which no medium request covers).
bool MountedIfRemovable(const char* windowsPath);
// The backup source exists and is a directory, and not beneath a
// removable drive without its medium.
bool SourceUsable(const char* windowsPath, const std::string& word);
// Volume 1 of the save set is there to be read, unless the user is at a
// terminal and the set lies on a removable drive (the medium is asked for).
// A removable drive without its medium is named as not mounted.
bool SaveSetPresent(const char* saveSetName, const std::string& word, const TerminalHost& host);
// No existing folder above a save set to be written is a file (message
// naming it), so its folder can be made.
bool SaveSetFolderUsable(const char* saveSetName, const std::string& word);
// The volume 1 an append is to continue is empty, missing or begins with
// a save-set header, read across the volumes in the set's folder as the
// run's scan joins them (message 2041 naming volume 1 otherwise): the scan
// itself would end with the stop line alone. Where those volumes end
// within the header, a run at a terminal is left to ask for the next.
bool AppendTargetUsable(const char* saveSetName, const TerminalHost& host);
// The folder a file is to be written in exists and the name is no
// directory (message naming the word).
bool OutputFolderExists(const char* windowsPath, const std::string& word);
// An output file is not named as a volume of the save set (null: none) nor
// as an existing volume of any set (message 2125 naming the word).
bool OutputNotAVolume(const char* windowsPath, const char* saveSetName, const std::string& word);
// A file to be read exists (message naming the word).
bool InputFileExists(const char* windowsPath, const std::string& word);
// False, with a message naming it, when something already stands at the
// name a new file is to be made under.
bool NewFileFree(const char* windowsPath, const std::string& word);
// A restore destination is a directory or does not exist yet.
bool DestinationUsable(const char* windowsPath, const std::string& word);
// Whether the save set's drive takes media (a removable drive), which
// decides whether a backup waits for the first medium by default.
bool SaveSetOnRemovableDrive(const char* saveSetName);
// The bytes of the volume files NAME.001, NAME.002, ... found together.
int64_t VolumeBytes(const char* saveSetName);

// Prints the usage of one subcommand (or all, for null) to the stream.
void PrintUsage(const char* subcommand, bool toStderr);
// A usage error: the message and the subcommand's usage on stderr; 2.
int UsageError(const char* subcommand, const std::string& message);
// A subcommand's words that fit none of its verbs, as a usage error (2)
// naming the verb that is unknown or was given the wrong arguments.
int BadVerb(const char* subcommand, const std::vector<std::string>& words,
            std::initializer_list<const char*> verbs);
// Takes "--threads N" (0 for every core, or 1 to kMaxThreads), which then
// stands for the Threads setting in this process: -1 when absent or
// taken, else the usage error's status (2) with a message naming the value.
int TakeThreadsOption(const char* subcommand, Arguments& args);
// The options left over, if any, as a usage error (2); else -1.
int LeftoverOptions(const char* subcommand, const Arguments& args);
