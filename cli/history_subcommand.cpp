// tlbx history: the runs the run history keeps, oldest first.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/progress_line.h"
#include "cli/translation.h"
#include "shell/run_history.h"

// Options are taken first, and LeftoverOptions then judges what remains. A negative answer from it
// lets the command go on; any other value is the exit status. The run history is read only once
// the whole command line has been accepted.
int HistorySubcommand(Arguments& args, TerminalHost& host) {
  std::string lastText;
  long last = -1;
  if (args.Option("last", &lastText)) {
    char* end = nullptr;
    // strtol leaves end at the first character it cannot use, so "5x" is refused by the *end test,
    // and "0" or "-3" by the range test. Without the option, last stays -1, which means no limit.
    last = strtol(lastText.c_str(), &end, 10);
    if (lastText.empty() || *end != '\0' || last < 1) return UsageError("history", Tr("--last takes a count of runs (1 or more)"));
  }
  int leftover = LeftoverOptions("history", args);
  if (leftover >= 0) return leftover;
  if (!args.Positionals().empty()) return UsageError("history", "unexpected " + args.Positionals()[0]);
  std::vector<JsonFields> runs;
  if (!ReadRunHistory(&runs)) {
    fprintf(stderr, "tlbx: %s\n", Tr("the run history in the settings folder cannot be read"));
    return kExitFailed;
  }
  size_t first = 0;
  // With 10 runs and --last 3, first becomes 7 and runs 7, 8 and 9 are printed. The size test
  // comes before the subtraction because an unsigned difference would wrap when fewer runs exist
  // than were asked for.
  if (last > 0 && runs.size() > static_cast<size_t>(last)) first = runs.size() - static_cast<size_t>(last);
  for (size_t i = first; i < runs.size(); ++i) {
    const JsonFields& r = runs[i];
    std::string what = FieldOr(r, "save_set", "");
    const std::string procedure = FieldOr(r, "procedure", "");
    // A procedure's name replaces the save set, and a recipe is appended, as in "P (R)".
    if (!procedure.empty()) what = procedure;
    const std::string recipe = FieldOr(r, "recipe", "");
    if (!recipe.empty()) what += " (" + recipe + ")";
    const double bytesRead = atof(FieldOr(r, "bytes_read", "0").c_str());
    const double bytesWritten = atof(FieldOr(r, "bytes_written", "0").c_str());
    std::string shortfalls = FieldOr(r, "shortfalls", "[]");
    const long long entries = atoll(FieldOr(r, "entries", "0").c_str());
    char counts[256];
    snprintf(counts, sizeof counts,
             TrN("%lld entry, %s read, %s written", "%lld entries, %s read, %s written",
                 static_cast<unsigned long>(entries)),
             entries, ByteText(bytesRead).c_str(), ByteText(bytesWritten).c_str());
    printf("%s  %s %s  %s  %s%s%s\n", FieldOr(r, "time", "?").c_str(), FieldOr(r, "front_end", "?").c_str(),
           FieldOr(r, "command", "?").c_str(),
           TrFormat("%s, exit status %s", FieldOr(r, "result", "?").c_str(), FieldOr(r, "exit_status", "?").c_str())
               .c_str(),
           counts, what.empty() ? "" : "  ", what.c_str());
    // The field is kept as JSON text, so an empty array is recognized by its exact spelling "[]",
    // which is also the default when the field is absent.
    if (shortfalls != "[]") printf("    %s\n", TrFormat("left undone: %s", shortfalls.c_str()).c_str());
  }
  return kExitOk;
}
