/*
 * Carries a full restore from resetting the shared reading state, through opening the volume and
 * reading its header, to handing the entries to RestoreEntries. Each outcome passes through
 * EndRestoreRun, which reports to the main window and closes the log.
 */
#include "platform/file.h"
#include "restore/restore_destination.h"
#include "restore/restore_run.h"
#include "savesets/input_buffer.h"
#include "savesets/media_volume.h"
#include "savesets/save_set_reader.h"
#include "shell/run_services.h"
#include "shell/run_tally.h"

void EndRestoreRun(RestoreRunRecord& run, int result) {
  InfoLine(msg(result == 1 ? 38 : 36));
  SendMessageToMain(run.owner, UM_ENABLECOMMANDS, 1);
  SendMessageToMain(run.owner, UM_RESTOREEND);
  InfoEnableClose(1);
  // Undoes the buffered reading the worker switched on at its start.
  ReadBuffered = 0;
  InfoLogClose();
}

int FullRestoreWorker(RestoreRunRecord* runRecord) {
  RestoreRunRecord& run = *runRecord;
  RestoreJob& job = *run.job;
  run.mismatches = run.restored = run.skipped = 0;
  ResetRunTally();
  ReadBuffered = 1;
  SrcReset();
  InfoLogOpen();
  const bool privileges = AcquireRestorePrivileges(run.owner);
  LoadStatEnableCancel(0);
  InfoClear();
  InfoLine(msg(95));
  ResetDestinationCache();

  SaveSet& s = RestoreSaveSet;
  s.file = 0;
  ResetMediaState();
  // Stands as the result when the volume does not open or its header cannot be read.
  int result = 2;
  if (OpenVolume(run.owner, s, job.flags, 1, kPurposeRestore, job.saveSetName) == 1) {
    LoadStatEnableCancel(1);
    const SaveSetSource src{run.owner, &job.flags, job.saveSetName, &s};
    if (ReadHeaderBlock(kPurposeRestore, src) != 1) {
      msgbox(run.owner, msg(41), kBoxTitle, MB_ICONHAND);
    } else {
      LoadStatText(631, job.restorePath);
      LoadStatText(632, job.saveSetName);
      result = RestoreEntries(src, run);
    }
    // Also reached after a failed header read; the handle is tested because it may no longer be
    // open.
    if (IsOpenFile(s.file)) FileClose(s.file);
    s.file = 0;
  }
  if (privileges) ReleaseRestorePrivileges();
  EndRestoreRun(run, result);
  return result;
}
