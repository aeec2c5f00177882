/*
 * Starts a restore once the dialog returns 1: PrepareRestoreRun chooses the worker function, which
 * then runs on the worker thread.
 */
#include "desktop/main/restore_command_handler.h"

#include "desktop/main/main_window.h"
#include "restore/restore_command.h"
#include "restore/restore_dialog.h"

void RestoreCommand(MainWindow& main) {
  if (RestoreDialog(&main, TheRestoreJob) != 1) return;
  const RestoreWorkerFunction worker = PrepareRestoreRun(main.Handle(), TheRestoreJob, TheRestoreRunRecord);
  main.StartWorker([worker] { worker(&TheRestoreRunRecord); });
}
