/*
 * Goes on to the next step only after a dialog result of 1 and a positive preparation result;
 * otherwise no worker starts.
 */
#include "shell/ui/backup_command_handler.h"

#include "backup/backup_command.h"
#include "backup/backup_dialog.h"
#include "backup/backup_run.h"
#include "shell/main_window.h"

void BackupCommand(MainWindow& main) {
  if (EditBackupJob(&main, TheBackupJob) != 1) return;
  if (PrepareBackupRun(main.Handle(), TheBackupJob, TheBackupRunRecord) <= 0) return;
  main.StartWorker([] { BackupWorker(&TheBackupRunRecord); });
}
