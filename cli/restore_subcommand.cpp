/*
 * Carries out the restore subcommand: it fills the shared TheRestoreJob from the command line and
 * hands it to a worker for the whole save set or for the entries selected in an index list.
 * Options are taken first, then the paths are checked, and only then does host.BeginRun open the
 * run, so a refused command starts no worker. With an index list, the choice of entries is kept as
 * marks in the loaded list, while the job holds the paths and flags. StatusOfRun turns the
 * worker's result into the exit status.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/translation.h"
#include "inspect/index_list.h"
#include "inspect/index_list_commands.h"
#include "platform/find_file.h"
#include "restore/index_restore_worker.h"
#include "restore/restore_job.h"
#include "restore/restore_run.h"
#include "settings/settings.h"

namespace {

struct BitOption {
  const char* name;
  uint32_t bit;
};

// Each name is looked up as a flag and its bit joined to job.flags, so a further switch of this
// kind needs only a row here.
const BitOption kRestoreOptions[] = {
    {"flat", RJ_NO_DIRECTORIES},
    {"confirm-system", RJ_ASK_SYSTEM},
    {"confirm-hidden", RJ_ASK_HIDDEN},
    {"confirm-readonly", RJ_ASK_READONLY},
    {"confirm-overwrite", RJ_ASK_OVERWRITE},
    {"answer-no", RJ_ANSWER_NO},
    {"skip-uncreatable", RJ_SKIP_UNCREATABLE},
    {"confirm-new", RJ_ASK_NEW},
    {"all-directories", RJ_MAKE_DIRECTORIES},
    {"set-archive", RJ_SET_ARCHIVE},
    {"no-wait-first", RJ_NO_WAIT_FIRST_MEDIUM},
};


}  // namespace

int RestoreSubcommand(Arguments& args, TerminalHost& host) {
  RestoreJob& job = TheRestoreJob;
  // The job is shared and the flags below are only ever added to it, so it has to start from zero.
  memset(&job, 0, sizeof job);
  for (const BitOption& o : kRestoreOptions) {
    if (args.Flag(o.name)) job.flags |= o.bit;
  }
  std::string indexFile;
  bool byIndex = args.Option("index", &indexFile);
  std::vector<std::string> patterns = args.Options("select");
  if (int refused = TakeThreadsOption("restore", args); refused >= 0) return refused;
  // Comes after the options above have been taken, since whatever is still there counts as left
  // over. A negative value means go on, as it does for TakeThreadsOption.
  int leftover = LeftoverOptions("restore", args);
  if (leftover >= 0) return leftover;
  if (!patterns.empty() && !byIndex) return UsageError("restore", Tr("--select needs --index"));
  const std::vector<std::string>& words = args.Positionals();
  // DEST alone is enough only with --index, where the list can name its save set; otherwise both
  // words are needed.
  if (words.empty() || words.size() > 2 || (words.size() == 1 && !byIndex)) {
    return UsageError("restore", byIndex ? Tr("DEST is needed") : Tr("SAVESET and DEST are needed"));
  }
  // DEST is the last word in both forms, hence back() and not a fixed index.
  if (!WindowsPathArgument(words.back(), job.restorePath)) return kExitUsage;
  if (!DriveUsable(job.restorePath, false, host)) return kExitUsage;
  if (!MountedIfRemovable(job.restorePath) || !DestinationUsable(job.restorePath, words.back())) {
    return kExitUsage;
  }

  if (byIndex) {
    int loaded = LoadIndexArgument(indexFile);
    if (loaded != kExitOk) return loaded;
    job.flags |= RJ_INDEX_RESTORE;
    if (words.size() == 2) {
      if (!SaveSetArgument(words[0], job.saveSetName)) return kExitUsage;
    } else {
      snprintf(job.saveSetName, sizeof job.saveSetName, "%s", TheIndexList.header.linkedSaveSetName);
    }
    // The second argument is only the name for a message: the index file stands in when no save
    // set was typed.
    if (!SaveSetPresent(job.saveSetName, words.size() == 2 ? words[0] : indexFile, host)) return kExitUsage;
    // Without --select the marks the list was loaded with stay as they are; with it they are
    // replaced entirely.
    if (!patterns.empty()) {
      // Stored names use '\'; a '/' typed in a pattern means the same.
      std::vector<std::string> ansi;
      for (std::string p : patterns) {
        for (char& c : p) c = c == '/' ? '\\' : c;
        std::string converted;
        if (!TypedArgument(p, &converted)) return kExitUsage;
        ansi.push_back(converted);
      }
      std::vector<bool> matched(ansi.size(), false);
      for (IndexEntry* e = IndexListFirst(); e != nullptr; e = e->next.get()) {
        e->selected = 0;
        // The loop doesn't stop at the first match, because each pattern has to be credited in
        // matched: an entry that fits two patterns counts for both.
        for (size_t i = 0; i < ansi.size(); ++i) {
          if (WildcardMatch(ansi[i].c_str(), e->name)) {
            e->selected = 1;
            matched[i] = true;
          }
        }
      }
      // One pattern without a match refuses the whole command. The message shows patterns[i] as
      // typed, which works because ansi was filled in the same order.
      for (size_t i = 0; i < ansi.size(); ++i) {
        if (!matched[i]) {
          fprintf(stderr, "tlbx: %s\n", TrFormat("--select %s matches no entry of the index list", patterns[i].c_str()).c_str());
          return kExitUsage;
        }
      }
    }
    // As the selection dialog does: nothing selected is not started.
    bool anySelected = false;
    for (IndexEntry* e = IndexListFirst(); e != nullptr && !anySelected; e = e->next.get()) {
      anySelected = e->selected == 1;
    }
    if (!anySelected) {
      fprintf(stderr, "tlbx: %s\n", TerminalHost::ForTerminal(msg(kMsgNothingSelected)).c_str());
      return kExitFailed;
    }
    // As the restore dialog does after the choice: the save set becomes the
    // list's linked save set.
    LinkIndexListToSaveSet(job.saveSetName);
  } else if (!SaveSetArgument(words[0], job.saveSetName) || !SaveSetPresent(job.saveSetName, words[0], host)) {
    return kExitUsage;
  }
  // With true, a removable drive without its medium is refused here only when no terminal is there
  // to ask; the destination above had to be mounted in either case.
  if (!DriveUsable(job.saveSetName, true, host)) return kExitUsage;

  RestoreRunRecord& run = TheRestoreRunRecord;
  run = RestoreRunRecord{};
  run.owner = nullptr;
  run.job = &job;
  run.threads = RunThreadCount();
  // An index restore may cover only part of the set, so the size of its volumes would be the wrong
  // total; -1 stands for unknown, as in VolumeBytes.
  host.BeginRun(byIndex ? -1 : VolumeBytes(job.saveSetName));
  int result = byIndex ? IndexRestoreWorker(&run) : FullRestoreWorker(&run);
  host.EndRun();
  return StatusOfRun(result, run.mismatches);
}
