// The backup command after its dialog confirmed a run, without windows:
// the dialog code and tlbx both come through here.
#pragma once
#include <cstdint>

#include "backup/backup_job.h"
#include "shell/run_services.h"

// Selects the job's files under wait note 2106. With at least one entry:
// sends UM_ENABLECOMMANDS(0), fills the record {window, n, &job}, opens the
// information window and SAVESTAT, and returns n; the caller then starts
// BackupWorker with the record. Otherwise shows message 2023 and returns
// the selection's result (below 1).
int32_t PrepareBackupRun(Window window, BackupJob& job, BackupRunRecord& record);

// PrepareBackupRun, then BackupWorker on the calling thread with the
// process-wide run record: the run's result (1 complete, 2 failed or
// stopped), or 0 when nothing was selected.
int RunBackupCommand(Window window, BackupJob& job);
