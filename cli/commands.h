// The subcommands of tlbx. Each takes the words after its name and
// returns the exit status: 0 success, 1 failure or stop, 2 usage error,
// 3 a test or restore that ended normally but found check-code mismatches.
#pragma once
#include "cli/arguments.h"
#include "cli/terminal_host.h"

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitMismatches = 3;

int BackupSubcommand(Arguments& args, TerminalHost& host);
int RestoreSubcommand(Arguments& args, TerminalHost& host);
int ViewSubcommand(Arguments& args, TerminalHost& host);
int TestSubcommand(Arguments& args, TerminalHost& host);
int IndexSubcommand(Arguments& args, TerminalHost& host);
int RunSubcommand(Arguments& args, TerminalHost& host);
int ProcedureSubcommand(Arguments& args, TerminalHost& host);
int ExcludeSubcommand(Arguments& args, TerminalHost& host);

// Loads an index file named on the command line into the index list:
// kExitOk, kExitUsage or kExitFailed (with a message on stderr).
int LoadIndexArgument(const std::string& word);

// Prints the usage of one subcommand (or all, for null) to the stream.
void PrintUsage(const char* subcommand, bool toStderr);
// A usage error: the message and the subcommand's usage on stderr; 2.
int UsageError(const char* subcommand, const std::string& message);
