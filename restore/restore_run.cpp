/*
 * Runs a full restore on the calling thread: it resets the shared run state, holds and opens the
 * save set, reads its header and passes the entries to RestoreEntries. A set that cannot be opened
 * or has a bad header still goes through EndRestoreRun, so the host gets its end messages. Missing
 * privileges do not stop the run.
 */
#include "restore/restore_run.h"

#include "platform/file.h"
#include "restore/restore_entries.h"
#include "restore/restore_privileges.h"
#include "savesets/block_reader.h"
#include "savesets/input_buffer.h"
#include "savesets/media_volume.h"
#include "savesets/save_set_reader.h"
#include "savesets/save_set_in_use.h"
#include "shell/out_of_memory.h"
#include "shell/message_ids.h"
#include "shell/run_result.h"
#include "shell/run_services.h"
#include "shell/run_tally.h"
#include "shell/stat_fields.h"
#include "settings/log_file.h"

void EndRestoreRun(RestoreRunRecord& run, int result) {
  if (result != kRunOk) ReportUnopenedVolume(RestoreSaveSet);
  InfoLine(msg(result == kRunOk ? kMsgRunDone : kMsgRunStopped));
  SendMessageToMain(run.owner, UM_ENABLECOMMANDS, 1);
  SendMessageToMain(run.owner, UM_RESTOREEND);
  InfoEnableClose(1);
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
  OpenRunLog();
  const bool privileges = AcquireRestorePrivileges(run.owner);
  LoadStatEnableCancel(0);
  InfoClear();
  InfoLine(msg(kMsgRestoreStarts));
  ReportRunLogMissing();

  SaveSet& s = RestoreSaveSet;
  s.file = kInvalidFile;
  ResetMediaState();
  // Stays failed unless RestoreEntries returns something else.
  int result = kRunFailed;
  SaveSetLock lock;
  // The volume is opened only once the set is held; lock lives until the function returns, so the
  // hold outlasts the open file.
  if (HoldSaveSetForRun(lock, run.owner, s, job.saveSetName, SaveSetUse::kShared) &&
      OpenVolume(run.owner, s, job.flags, 1, kPurposeRestore, job.saveSetName) == kRunOk) {
    LoadStatEnableCancel(1);
    const SaveSetSource src{run.owner, &job.flags, job.saveSetName, &s};
    if (ReadHeaderBlock(kPurposeRestore, src) != kRunOk) {
      msgbox(run.owner, msg(kMsgBadHeader), kBoxTitle, MB_ICONHAND);
    } else {
      LoadStatText(kLoadStatRestorePath, job.restorePath);
      LoadStatText(kLoadStatSaveSet, job.saveSetName);
      // The run's end says that it stopped.
      result = UnlessMemoryRunsOut([&] { return RestoreEntries(src, run); }, kMsgNone);
    }
    if (IsOpenFile(s.file)) FileClose(s.file);
    // s is the process-wide RestoreSaveSet, so a closed handle must not stay in it.
    s.file = kInvalidFile;
  }
  if (privileges) ReleaseRestorePrivileges();
  EndRestoreRun(run, result);
  return result;
}
