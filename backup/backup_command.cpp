/*
 * Selects a job's files, fills the run record and, for a direct command, passes it to
 * BackupWorker, which takes the entries themselves from the process-wide SelectedFileList.
 */
#include "backup/backup_command.h"

#include <cstdio>

#include "backup/backup_run.h"
#include "backup/file_selection.h"
#include "settings/settings.h"
#include "shell/message_ids.h"
#include "shell/run_result.h"
#include "shell/run_tally.h"

int32_t PrepareBackupRun(Window window, BackupJob& job, BackupRunRecord& record) {
  ResetRunTally();
  if (!SourceIsDirectory(job.sourcePath)) {
    char text[1024];
    std::snprintf(text, sizeof text, msg(kMsgSourceMissing), job.sourcePath);
    msgbox(window, text, kBoxTitle, MB_ICONHAND);
    return kSourceMissing;
  }
  waiton(window, msg(kMsgScanningTree));
  FreeSelectedFiles();
  int32_t directories = 0;
  int32_t files = 0;
  const int32_t n = SelectFiles(job, &directories, &files);
  waitoff();
  if (n > 0) {
    PlanRunTally(n, SelectedBytes(SelectedFileList));
    SendMessageToMain(window, UM_ENABLECOMMANDS, 0);
    record.owner = window;
    record.entryCount = n;
    // Only the pointer is kept, so the job must outlive the run, which clears BJ_APPEND in it when
    // volume 1 is empty.
    record.job = &job;
    record.threads = RunThreadCount();
    InfoOpen(window);
    SaveStatOpen(window);
  } else {
    msgbox(window, msg(kMsgNothingToBackUp), kBoxTitle, MB_ICONHAND);
  }
  return n;
}

int RunBackupCommand(Window window, BackupJob& job) {
  const int32_t n = PrepareBackupRun(window, job, TheBackupRunRecord);
  // Tested before the check below, since kSourceMissing is -2 and would otherwise return 0, as if
  // nothing had been selected.
  if (n == kSourceMissing) return kRunFailed;
  if (n < 1) return 0;
  return BackupWorker(&TheBackupRunRecord);
}
