#include "inspect/index_list.h"
#include "platform/file.h"
#include "restore/restore_destination.h"
#include "restore/restore_entry.h"
#include "restore/restore_run.h"
#include "savesets/input_buffer.h"
#include "savesets/media_volume.h"
#include "shell/message_ids.h"
#include "shell/run_result.h"
#include "shell/run_services.h"
#include "shell/run_tally.h"
#include "shell/stat_fields.h"

namespace {

void CloseVolume(SaveSet& s) {
  if (IsOpenFile(s.file)) FileClose(s.file);
  s.file = 0;
}

// One selected entry: its volume opened, the file moved to its data.
int RestoreIndexEntry(const IndexEntry& e, RestoreRunRecord& run, SaveSet& s) {
  RestoreJob& job = *run.job;
  if (e.volume == 0) return kEntryFailed;
  if (OpenVolume(run.owner, s, job.flags, e.volume, kPurposeRestore, job.saveSetName) != kRunOk)
    return kEntryFailed;
  LoadStatText(kLoadStatRestorePath, job.restorePath);
  LoadStatText(kLoadStatSaveSet, job.saveSetName);
  // A position the volume does not hold belongs to another save set or a
  // damaged index file; no seek goes there.
  const int64_t size = FileSize(s.file);
  if (size < 0 || e.position > static_cast<uint64_t>(size) ||
      FileSeek(s.file, e.position, FILE_BEGIN) != static_cast<int64_t>(e.position)) {
    CloseVolume(s);
    return kEntryFailed;
  }
  const SaveSetSource src{run.owner, &job.flags, job.saveSetName, &s};
  const FileInfo info = IndexEntryInfo(e);
  ReadBuffered = 1;
  SrcReset();
  uint16_t computed = 0;
  int outcome = RestoreEntry(e.name, info, &computed, src, run, true);
  ReadBuffered = 0;
  CloseVolume(s);
  return outcome;
}

}  // namespace

int IndexRestoreWorker(RestoreRunRecord* runRecord) {
  RestoreRunRecord& run = *runRecord;
  run.mismatches = run.restored = run.skipped = 0;
  ResetRunTally();
  for (const IndexEntry* e = IndexListFirst(); e; e = e->next.get())
    if (e->selected == 1) PlanRunTally(1, e->dataSize);
  ReadBuffered = 0;
  InfoLogOpen();
  const bool privileges = AcquireRestorePrivileges(run.owner);
  LoadStatEnableCancel(0);
  InfoClear();
  InfoLine(msg(kMsgIndexRestoreStarts));
  ResetDestinationCache();
  SaveSet& s = RestoreSaveSet;
  s.file = 0;
  ResetMediaState();
  LoadStatEnableCancel(1);

  int outcome = kEntryFailed;  // nothing selected: the run stops at once
  for (const IndexEntry* e = IndexListFirst(); e; e = e->next.get()) {
    if (e->selected != 1) continue;
    outcome = RestoreIndexEntry(*e, run, s);
    if (outcome != kEntryRestored) {
      if (outcome == kEntrySkipped) ++run.skipped;
      break;
    }
    ++run.restored;
    InfoLine(e->name);
  }
  if (privileges) ReleaseRestorePrivileges();
  EndRestoreRun(run, outcome == kEntryRestored ? 1 : 2);
  return outcome == kEntryRestored ? 1 : 2;
}
