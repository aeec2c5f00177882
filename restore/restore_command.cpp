/*
 * Readies a restore run before its worker starts; the record keeps only a pointer to the caller's
 * job, so that job must outlive the run.
 */
#include "restore/restore_command.h"

#include "restore/index_restore_worker.h"
#include "restore/restore_run.h"
#include "settings/settings.h"

RestoreWorkerFunction PrepareRestoreRun(Window window, RestoreJob& job, RestoreRunRecord& record) {
  SendMessageToMain(window, UM_ENABLECOMMANDS, 0);
  record.owner = window;
  record.job = &job;
  record.mismatches = 0;
  record.restored = 0;
  record.skipped = 0;
  record.threads = RunThreadCount();
  InfoOpen(window);
  LoadStatOpen(window);
  return (job.flags & RJ_INDEX_RESTORE) ? IndexRestoreWorker : FullRestoreWorker;
}
