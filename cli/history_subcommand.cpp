// tlbx history: the runs the run history keeps, oldest first.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/progress_line.h"
#include "shell/run_history.h"

int HistorySubcommand(Arguments& args, TerminalHost& host) {
  std::string lastText;
  long last = -1;
  if (args.Option("last", &lastText)) {
    char* end = nullptr;
    last = strtol(lastText.c_str(), &end, 10);
    if (lastText.empty() || *end != '\0' || last < 1) return UsageError("history", "--last takes a count of runs (1 or more)");
  }
  int leftover = LeftoverOptions("history", args);
  if (leftover >= 0) return leftover;
  if (!args.Positionals().empty()) return UsageError("history", "unexpected " + args.Positionals()[0]);
  std::vector<JsonFields> runs;
  if (!ReadRunHistory(&runs)) {
    fprintf(stderr, "tlbx: the run history in the settings folder cannot be read\n");
    return kExitFailed;
  }
  size_t first = 0;
  if (last > 0 && runs.size() > static_cast<size_t>(last)) first = runs.size() - static_cast<size_t>(last);
  for (size_t i = first; i < runs.size(); ++i) {
    const JsonFields& r = runs[i];
    std::string what = FieldOr(r, "save_set", "");
    const std::string procedure = FieldOr(r, "procedure", "");
    if (!procedure.empty()) what = procedure;
    const std::string recipe = FieldOr(r, "recipe", "");
    if (!recipe.empty()) what += " (" + recipe + ")";
    const double bytesRead = atof(FieldOr(r, "bytes_read", "0").c_str());
    const double bytesWritten = atof(FieldOr(r, "bytes_written", "0").c_str());
    std::string shortfalls = FieldOr(r, "shortfalls", "[]");
    printf("%s  %s %s  %s, exit status %s  %s entries, %s read, %s written%s%s\n", FieldOr(r, "time", "?").c_str(),
           FieldOr(r, "front_end", "?").c_str(), FieldOr(r, "command", "?").c_str(),
           FieldOr(r, "result", "?").c_str(), FieldOr(r, "exit_status", "?").c_str(),
           FieldOr(r, "entries", "0").c_str(), ByteText(bytesRead).c_str(), ByteText(bytesWritten).c_str(),
           what.empty() ? "" : "  ", what.c_str());
    if (shortfalls != "[]") printf("    left undone: %s\n", shortfalls.c_str());
  }
  return kExitOk;
}
