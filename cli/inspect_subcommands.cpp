#include <cstdio>
#include <cstring>
#include <string>

#include <algorithm>
#include <vector>

#include "cli/commands.h"
#include "inspect/ansi_text.h"
#include "platform/code_page.h"
#include "inspect/index_list.h"
#include "inspect/index_list_commands.h"
#include "inspect/index_list_run.h"
#include "inspect/view_test_job.h"
#include "inspect/view_test_run.h"

namespace {

// Fills the inspection job for SAVESET; false on a bad argument.
bool PrepareJob(const std::string& saveSet, const char* title) {
  ViewTestJob& job = TheViewTestJob;
  memset(&job, 0, sizeof job);
  job.title = title;
  if (!SaveSetArgument(saveSet, job.saveSetName)) return false;
  TheViewTestRunRecord = ViewTestRunRecord{};
  TheViewTestRunRecord.job = &job;
  return true;
}


}  // namespace

int ViewSubcommand(Arguments& args, TerminalHost& host) {
  std::vector<std::string> words = args.Positionals();
  if (words.size() != 1 || !args.UnknownOption().empty()) return UsageError("view", "SAVESET is needed");
  if (!PrepareJob(words[0], msg(39))) return kExitUsage;
  int result = ViewWorker(&TheViewTestRunRecord);
  return result == 1 && host.SawLine(38) ? kExitOk : kExitFailed;
}

int TestSubcommand(Arguments& args, TerminalHost& host) {
  std::vector<std::string> words = args.Positionals();
  if (words.size() != 1 || !args.UnknownOption().empty()) return UsageError("test", "SAVESET is needed");
  if (!PrepareJob(words[0], msg(40))) return kExitUsage;
  int result = TestWorker(&TheViewTestRunRecord);
  if (result != 1 || !host.SawLine(38)) return kExitFailed;
  return TheViewTestRunRecord.mismatches > 0 || host.SawLine(45) ? kExitMismatches : kExitOk;
}

int IndexSubcommand(Arguments& args, TerminalHost& host) {
  std::vector<std::string> words = args.Positionals();
  if (!args.UnknownOption().empty()) return UsageError("index", "unknown option " + args.UnknownOption());
  if (words.size() == 3 && words[0] == "create") {
    char path[kMaxPath];
    if (!WindowsPathArgument(words[2], path)) return kExitUsage;
    if (!PrepareJob(words[1], msg(65))) return kExitUsage;
    if (ConfirmIndexListReplace(nullptr) != 1) return kExitFailed;
    PrepareCreateIndexRun(nullptr, TheViewTestJob);
    CreateIndexWorker(&TheViewTestRunRecord);
    if (!host.SawLine(68)) return kExitFailed;
    return IndexListSave(path) == kIndexOk ? kExitOk : kExitFailed;
  }
  if (words.size() == 3 && words[0] == "export") {
    int loaded = LoadIndexArgument(words[1]);
    if (loaded != kExitOk) return loaded;
    char out[kMaxPath];
    if (!WindowsPathArgument(words[2], out)) return kExitUsage;
    return IndexListExportText(out) == kIndexOk ? kExitOk : kExitFailed;
  }
  if (words.size() == 2 && words[0] == "list") {
    int loaded = LoadIndexArgument(words[1]);
    if (loaded != kExitOk) return loaded;
    // The lines of the selection dialog: mark, two spaces, name, in the
    // dialog's sorted order.
    std::vector<std::string> lines;
    for (IndexEntry* e = IndexListFirst(); e != nullptr; e = e->next.get()) {
      lines.push_back(std::string(e->selected ? AnsiText("★") : AnsiText("□")) + "  " + e->name);
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return CompareNoCase(a.c_str(), b.c_str()) < 0; });
    for (const std::string& line : lines) printf("%s\n", TerminalHost::ForTerminal(line.c_str()).c_str());
    return kExitOk;
  }
  return UsageError("index", "bad index command");
}
