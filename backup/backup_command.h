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
// the selection's result (below 1). A source that does not exist or is
// no directory is shown with message 2149 and gives kSourceMissing.
// Starts the run tally and plans it with the selection.
constexpr int32_t kSourceMissing = -2;
int32_t PrepareBackupRun(Window window, BackupJob& job, BackupRunRecord& record);

// PrepareBackupRun, then BackupWorker on the calling thread with the
// process-wide run record: the run's result (1 complete, 2 failed or
// stopped, a missing source included), or 0 when nothing was selected.
int RunBackupCommand(Window window, BackupJob& job);
