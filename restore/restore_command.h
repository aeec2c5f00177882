// The restore command after its dialog confirmed a run, without windows:
// the dialog code and tlbx both come through here.
#pragma once
#include "restore/restore_job.h"
#include "shell/run_services.h"

using RestoreWorkerFunction = int (*)(RestoreRunRecord*);

// Sends UM_ENABLECOMMANDS(0), fills the record {window, &job, counts 0},
// opens the information window and LOADSTAT, and returns the worker the
// caller then starts with the record: IndexRestoreWorker when the job has
// RJ_INDEX_RESTORE, else FullRestoreWorker.
RestoreWorkerFunction PrepareRestoreRun(Window window, RestoreJob& job, RestoreRunRecord& record);
