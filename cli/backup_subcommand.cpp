/*
 * Runs "tlbx backup" from its arguments to the exit status. Options are taken first, then the job
 * is built and leftover options are refused, then the paths and drives are checked. Folder
 * creation and the run itself come after the last refusal, so a rejected command leaves no new
 * folder behind. The job is the shared TheBackupJob, and the run is bracketed by BeginRun and
 * EndRun of the terminal host.
 */
#include <cstdio>
#include <string>

#include "backup/backup_command.h"
#include "cli/backup_options.h"
#include "cli/commands.h"
#include "cli/translation.h"
#include "inspect/index_list.h"
#include "platform/drives.h"
#include "settings/settings.h"
#include "shell/make_path.h"
#include "shell/message_ids.h"
#include "shell/run_tally.h"

int BackupSubcommand(Arguments& args, TerminalHost& host) {
  std::string indexOut;
  bool wantIndex = args.Option("index-out", &indexOut);
  // Taken before the job is built, so the check for opposites in there does not see it. That is
  // why the clash with --no-wait-first is tested again below.
  const bool waitFirst = args.Flag("wait-first");
  // A result of 0 or more is an exit status to stop with; a negative one means carry on.
  if (int refused = TakeThreadsOption("backup", args); refused >= 0) return refused;
  const std::vector<std::string>& words = args.Positionals();
  if (words.size() != 2) return UsageError("backup", Tr("SAVESET and SOURCE are needed"));
  BackupJob& job = TheBackupJob;
  std::string error;
  if (!BackupJobFromArguments(args, words[0], words[1], &job, &error)) {
    return error.empty() ? kExitUsage : UsageError("backup", error);
  }
  // Must follow the last option taken, or a valid option would be reported as unknown.
  int leftover = LeftoverOptions("backup", args);
  if (leftover >= 0) return leftover;
  if (waitFirst && (job.flags & BJ_NO_WAIT_FIRST_MEDIUM)) {
    return UsageError("backup", Tr("--wait-first and --no-wait-first exclude each other"));
  }

  char indexPath[kMaxPath];
  if (wantIndex && (!WindowsPathArgument(indexOut, indexPath) || !OutputFolderExists(indexPath, indexOut) ||
                    !OutputNotAVolume(indexPath, job.saveSetName, indexOut))) {
    return kExitUsage;
  }
  if (!SourceUsable(job.sourcePath, words[1])) return kExitUsage;
  if (!DriveUsable(job.saveSetName, true, host) || !SaveSetFolderUsable(job.saveSetName, words[0]) ||
      ((job.flags & BJ_APPEND) && !AppendTargetUsable(job.saveSetName, host))) {
    return kExitUsage;
  }
  // A set on a drive that takes no media is not waited for, unless asked.
  if (!waitFirst && !SaveSetOnRemovableDrive(job.saveSetName)) job.flags |= BJ_NO_WAIT_FIRST_MEDIUM;
  if (wantIndex) IndexListAutoGen = 1;
  // The save set's folder is made here, as a user would make it before
  // choosing it in the dialog; never beneath a drive without its medium.
  if (DriveReady(job.saveSetName)) MakePath(1, job.saveSetName);
  host.BeginRun();
  int result = RunBackupCommand(nullptr, job);
  host.EndRun();
  int status = StatusOfRun(result, 0);
  // The index is written for a run that returned 1 and no other. If saving fails, the command
  // fails although the backup itself went through.
  if (result == 1 && wantIndex && IndexListSave(indexPath) != kIndexOk) {
    fprintf(stderr, "tlbx: %s\n", TerminalHost::ForTerminal(msg(kMsgDataWriteFailed)).c_str());
    return kExitFailed;
  }
  return status;
}
