/*
 * Runs the view, test and index commands. View and test share one path: PrepareJob fills the
 * global TheViewTestJob and TheViewTestRunRecord, a worker runs on them between BeginRun and
 * EndRun, and its result becomes the exit status. index create prepares the same job and then
 * saves the index list to a file, while export and list start by loading such a file into memory.
 * Arguments are checked before BeginRun, so a refused one returns without a run.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/translation.h"
#include "inspect/ansi_text.h"
#include "inspect/index_list.h"
#include "inspect/index_list_commands.h"
#include "inspect/index_list_run.h"
#include "inspect/view_test_job.h"
#include "inspect/view_test_run.h"
#include "platform/code_page.h"
#include "platform/path.h"
#include "shell/message_ids.h"

namespace {

// Fills the inspection job for SAVESET; false on a bad argument.
bool PrepareJob(const std::string& saveSet, const char* title, const TerminalHost& host) {
  ViewTestJob& job = TheViewTestJob;
  memset(&job, 0, sizeof job);
  job.title = title;
  // This call writes the save set's name into the job, and the two checks below read it from
  // there, so it has to come first.
  if (!SaveSetArgument(saveSet, job.saveSetName)) return false;
  if (!DriveUsable(job.saveSetName, true, host)) return false;
  if (!SaveSetPresent(job.saveSetName, saveSet, host)) return false;
  TheViewTestRunRecord = ViewTestRunRecord{};
  // The record holds only a pointer to the job. That works because the job is a global, which
  // outlives the worker's run.
  TheViewTestRunRecord.job = &job;
  return true;
}

// The test flag picks the title, the worker and whether the threads option is taken. For view that
// option stays among the arguments, where LeftoverOptions meets it.
int Inspect(Arguments& args, TerminalHost& host, const char* name, bool test) {
  if (test) {
    if (int refused = TakeThreadsOption(name, args); refused >= 0) return refused;
  }
  int leftover = LeftoverOptions(name, args);
  if (leftover >= 0) return leftover;
  const std::vector<std::string>& words = args.Positionals();
  if (words.size() != 1) return UsageError(name, Tr("SAVESET is needed"));
  if (!PrepareJob(words[0], msg(test ? kMsgTitleTest : kMsgTitleView), host)) return kExitUsage;
  host.BeginRun(VolumeBytes(TheViewTestJob.saveSetName));
  int result = test ? TestWorker(&TheViewTestRunRecord) : ViewWorker(&TheViewTestRunRecord);
  host.EndRun();
  // The mismatch count is read from the record, so this must follow the worker.
  return StatusOfRun(result, TheViewTestRunRecord.mismatches);
}

}  // namespace

int ViewSubcommand(Arguments& args, TerminalHost& host) { return Inspect(args, host, "view", false); }

int TestSubcommand(Arguments& args, TerminalHost& host) { return Inspect(args, host, "test", true); }

// A verb is matched together with its number of words, so a known verb with too few or too many
// falls through to BadVerb at the end.
int IndexSubcommand(Arguments& args, TerminalHost& host) {
  int leftover = LeftoverOptions("index", args);
  if (leftover >= 0) return leftover;
  const std::vector<std::string>& words = args.Positionals();
  if (words.size() == 3 && words[0] == "create") {
    char path[kMaxPath];
    if (!WindowsPathArgument(words[2], path)) return kExitUsage;
    if (!OutputFolderExists(path, words[2])) return kExitUsage;
    if (!PrepareJob(words[1], msg(kMsgTitleIndexCreate), host)) return kExitUsage;
    // This compares the output path with the save set's name, which is in the job only after
    // PrepareJob.
    if (!OutputNotAVolume(path, TheViewTestJob.saveSetName, words[2])) return kExitUsage;
    if (ConfirmIndexListReplace(nullptr) != 1) return kExitFailed;
    PrepareCreateIndexRun(nullptr, TheViewTestJob);
    host.BeginRun(VolumeBytes(TheViewTestJob.saveSetName));
    int result = CreateIndexWorker(&TheViewTestRunRecord);
    host.EndRun();
    // Only result 1 leads on to IndexListSave, so a run that ended otherwise saves no list.
    if (result != 1) return kExitFailed;
    if (IndexListSave(path) != kIndexOk) {
      fprintf(stderr, "tlbx: %s: %s\n", words[2].c_str(), TerminalHost::ForTerminal(msg(kMsgDataWriteFailed)).c_str());
      return kExitFailed;
    }
    return StatusOfRun(result, 0);
  }
  if (words.size() == 3 && words[0] == "export") {
    int loaded = LoadIndexArgument(words[1]);
    if (loaded != kExitOk) return loaded;
    char out[kMaxPath];
    if (!WindowsPathArgument(words[2], out)) return kExitUsage;
    if (!OutputFolderExists(out, words[2])) return kExitUsage;
    // The linked save set's name comes from the header of the loaded list, which is why loading
    // precedes this check.
    if (!OutputNotAVolume(out, TheIndexList.header.linkedSaveSetName, words[2])) return kExitUsage;
    if (IndexListExportText(out) != kIndexOk) {
      fprintf(stderr, "tlbx: %s: %s\n", words[2].c_str(), TerminalHost::ForTerminal(msg(kMsgDataWriteFailed)).c_str());
      return kExitFailed;
    }
    return kExitOk;
  }
  if (words.size() == 2 && words[0] == "list") {
    int loaded = LoadIndexArgument(words[1]);
    if (loaded != kExitOk) return loaded;
    // The lines of the selection dialog: mark, two spaces, name, in the
    // dialog's sorted order. Only selected = 1 is marked, as the restore
    // counts it.
    std::vector<std::string> lines;
    for (IndexEntry* e = IndexListFirst(); e != nullptr; e = e->next.get()) {
      lines.push_back(std::string(e->selected == 1 ? AnsiText("★") : AnsiText("□")) + "  " + e->name);
    }
    // The mark is part of the compared text and weighs before the name. Lines that compare equal
    // keep their order in the list. Conversion for the terminal waits until after the sort, which
    // works on the ANSI text.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return CompareNoCase(a.c_str(), b.c_str()) < 0; });
    for (const std::string& line : lines) printf("%s\n", TerminalHost::ForTerminal(line.c_str()).c_str());
    return kExitOk;
  }
  return BadVerb("index", words, {"create", "export", "list"});
}
