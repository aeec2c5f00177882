/*
 * Takes the shared backup job through editing and preparation to the worker thread, stopping if
 * the dialog is not confirmed or preparation yields nothing positive.
 */
#include "desktop/main/backup_command_handler.h"

#include "backup/backup_command.h"
#include "backup/backup_run.h"
#include "desktop/backup/backup_dialog.h"
#include "desktop/main/main_window.h"

void BackupCommand(MainWindow& main) {
  if (EditBackupJob(&main, TheBackupJob) != 1) return;
  if (PrepareBackupRun(main.Handle(), TheBackupJob, TheBackupRunRecord) <= 0) return;
  main.StartWorker([] { BackupWorker(&TheBackupRunRecord); });
}
