#include "backup/backup_command.h"

#include "backup/backup_run.h"
#include "backup/file_selection.h"

int32_t PrepareBackupRun(Window window, BackupJob& job, BackupRunRecord& record) {
  waiton(window, msg(106));
  FreeSelectedFiles();
  int32_t directories = 0;
  int32_t files = 0;
  const int32_t n = SelectFiles(job, &directories, &files);
  waitoff();
  if (n > 0) {
    SendMessageToMain(window, UM_ENABLECOMMANDS, 0);
    record.owner = window;
    record.entryCount = n;
    record.job = &job;
    InfoOpen(window);
    SaveStatOpen(window);
  } else {
    msgbox(window, msg(23), kBoxTitle, MB_ICONHAND);
  }
  return n;
}

int RunBackupCommand(Window window, BackupJob& job) {
  if (PrepareBackupRun(window, job, TheBackupRunRecord) < 1) return 0;
  return BackupWorker(&TheBackupRunRecord);
}
