/*
 * Puts the engine's global state back to its starting values in one sweep: test hooks first, then
 * abort requests, save sets and media, compression, settings and jobs, and the platform layer at
 * the end. The globals are shared by the whole engine and no lock is taken here, so it must not be
 * called while a run is using them.
 */
#include "procedures/engine_state.h"

#include "backup/backup_job.h"
#include "backup/exclusion_rules.h"
#include "backup/file_selection.h"
#include "compression/bit_stream.h"
#include "compression/check_code.h"
#include "compression/dict.h"
#include "compression/output_buffer.h"
#include "inspect/index_list.h"
#include "inspect/view_test_job.h"
#include "platform/archive_state.h"
#include "platform/attributes.h"
#include "platform/code_page.h"
#include "platform/file.h"
#include "platform/file_faults.h"
#include "platform/file_time.h"
#include "platform/system.h"
#include "procedures/recipe.h"
#include "restore/restore_job.h"
#include "savesets/input_buffer.h"
#include "savesets/media_dialog.h"
#include "savesets/media_settings.h"
#include "savesets/media_volume.h"
#include "savesets/save_set.h"
#include "settings/log_file.h"
#include "settings/settings.h"
#include "shell/progress_bar.h"
#include "shell/run_services.h"
#include "shell/run_tally.h"

namespace {

void ResetSaveSet(SaveSet& s) {
  // The file is closed before the record is overwritten, because the assignment below would lose
  // the handle and leave the file open.
  if (IsOpenFile(s.file)) FileClose(s.file);
  s = SaveSet{};
  // The invalid handle is set explicitly, so that the next reset sees a closed set whatever a
  // fresh SaveSet holds in this field.
  s.file = kInvalidFile;
}

}  // namespace

void ResetEngineState() {
  // Injected file faults are cleared before the save sets and the log are closed further down.
  ClearFileFaultsForTesting();
  SetClockForTesting(0);
  SetExtendedAttributesForTesting(true);
  SetDriveProbeSleepForTesting(nullptr);
  SetCp932ConverterNameForTesting(nullptr);
  SetArchiveBatchForTesting(0);
  SetArchiveRewriteForTesting(0);

  SaveAbortRequest = 0;
  LoadAbortRequest = 0;
  VtAbortRequest = 0;
  ResetRunTally();
  ResetProgressEdge();
  LogFileClose();

  for (SaveSet* s : {&BackupSaveSet, &RestoreSaveSet, &InspectSaveSet}) ResetSaveSet(*s);
  ResetMediaState();
  ReadBuffered = 0;
  SrcReset();
  BeepOnMediaExchange = 0;
  MediaEjectOnMediaChange = 0;

  CheckCodeReset();
  OutReset();
  BitWriter = BitWriterState{};
  BitReader = BitReaderState{};
  DictSource.zeroFilled = 0;

  ResetSettings();

  IndexListClear();
  TheViewTestJob = ViewTestJob{};
  TheViewTestRunRecord = ViewTestRunRecord{};

  FreeSelectedFiles();
  FreeExclusionRules();
  CompressSizeUpper = 0;
  CompressSizeLower = 0;
  TheBackupJob = BackupJob{};
  TheBackupRunRecord = BackupRunRecord{};

  TheRestoreJob = RestoreJob{};
  TheRestoreRunRecord = RestoreRunRecord{};

  FreeRecipes();
  QuitAfterProcedure = 0;

  // Last: the code page, drive table, current directories and archive
  // state as the settings folder gives them now.
  PlatformStart();
}
