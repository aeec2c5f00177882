/*
 * Starts a restore after IDOK and, on the worker thread, records its result when the worker
 * returns.
 */
#include "desktop/main/restore_command_handlers.h"

#include "desktop/main/main_window.h"
#include "desktop/main/run_record.h"
#include "desktop/restore/restore_dialog.h"
#include "restore/restore_command.h"

void RestoreCommand(MainWindow& main, uint32_t) {
  if (RestoreDialog(&main, TheRestoreJob) != IDOK) return;
  const RestoreWorkerFunction worker = PrepareRestoreRun(main.Handle(), TheRestoreJob, TheRestoreRunRecord);
  main.StartWorker([worker] {
    // Taken inside the worker, so time spent waiting for a previous run is not counted.
    const RunClock::time_point began = RunClock::now();
    const int result = worker(&TheRestoreRunRecord);
    RecordRun("restore", result, TheRestoreRunRecord.mismatches, began);
  });
}
