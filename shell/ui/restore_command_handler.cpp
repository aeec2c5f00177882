/*
 * Shows the restore dialog and, once it is confirmed, prepares the run and hands the chosen worker
 * to the main window.
 */
#include "shell/ui/restore_command_handler.h"

#include "restore/restore_command.h"
#include "restore/restore_dialog.h"
#include "shell/main_window.h"

void RestoreCommand(MainWindow& main) {
  if (RestoreDialog(&main, TheRestoreJob) != 1) return;
  const RestoreWorkerFunction worker = PrepareRestoreRun(main.Handle(), TheRestoreJob, TheRestoreRunRecord);
  main.StartWorker([worker] { worker(&TheRestoreRunRecord); });
}
