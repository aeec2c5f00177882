/*
 * Connects the backup menu to its dialogs and to the worker thread. The dialogs and preparation
 * run before the worker starts, and the shared run record carries the prepared job to it.
 */
#include "desktop/main/backup_command_handlers.h"

#include "backup/backup_command.h"
#include "backup/backup_run.h"
#include "backup/exclusion_rules.h"
#include "backup/exclusion_settings_file.h"
#include "desktop/backup/backup_dialog.h"
#include "desktop/backup/exclusion_rules_dialog.h"
#include "desktop/main/main_window.h"
#include "desktop/main/run_record.h"

void BackupCommand(MainWindow& main, uint32_t) {
  if (EditBackupJob(&main, TheBackupJob) != IDOK) return;
  if (PrepareBackupRun(main.Handle(), TheBackupJob, TheBackupRunRecord) <= 0) return;
  main.StartWorker([] {
    // Taken in its own statement so that it precedes the backup; as arguments, the two could be
    // evaluated in either order.
    const RunClock::time_point began = RunClock::now();
    RecordRun("backup", BackupWorker(&TheBackupRunRecord), 0, began);
  });
}

// Ids outside these five do nothing.
void ExclusionCommand(MainWindow& main, uint32_t id) {
  switch (id) {
    case 115: EditExclusionRules(&main, XR_SAVE_PATH); break;
    case 112: EditExclusionRules(&main, XR_SAVE_EXT); break;
    case 126: EditExclusionRules(&main, XR_COMPRESS_PATH); break;
    case 114: EditExclusionRules(&main, XR_COMPRESS_EXT); break;
    case 113: EditCompressSizes(&main); break;
    default: break;
  }
}

void SaveExclusionsCommand(MainWindow& main, uint32_t) { SaveExclusionSettings(main.Handle()); }
