#include "restore/index_restore_worker.h"

#include <cstdio>

#include "inspect/ansi_text.h"
#include "inspect/index_list.h"
#include "platform/file.h"
#include "restore/restore_destination.h"
#include "restore/restore_entry.h"
#include "restore/restore_privileges.h"
#include "restore/restore_run.h"
#include "savesets/block_reader.h"
#include "savesets/file_info.h"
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

namespace {

// What stands at an entry's position is not the entry the index names.
constexpr int kEntryNotMatching = -1;

void CloseVolume(SaveSet& s) {
  if (IsOpenFile(s.file)) FileClose(s.file);
  s.file = kInvalidFile;
}

void LineWithName(const char* format, const char* name, const char* result = nullptr) {
  char line[1024];
  if (result)
    std::snprintf(line, sizeof line, format, name, result);
  else
    std::snprintf(line, sizeof line, format, name);
  InfoLine(line);
}

// The FileInfo in front of the data, where all of it lies in this volume,
// must agree with the index on the sizes, the last-write time and the
// method: an index of an earlier save set of the same name, or a set
// changed since, would otherwise restore other bytes under this name.
bool StoredInfoMatches(const IndexEntry& e, SaveSet& s) {
  if (e.position < static_cast<uint32_t>(kFileInfoSize)) return true;
  uint8_t raw[kFileInfoSize];
  if (FileSeek(s.file, e.position - kFileInfoSize, FILE_BEGIN) < 0 ||
      FileRead(s.file, raw, kFileInfoSize) != kFileInfoSize)
    return false;
  const FileInfo stored = DecodeFileInfo(raw);
  return stored.size == e.size && stored.dataSize == e.dataSize &&
         stored.lastWriteTime == e.lastWriteTime && stored.method == e.method;
}

// One selected entry: its volume opened, what stands there checked, the
// data restored and the check code behind them compared.
int RestoreIndexEntry(const IndexEntry& e, RestoreRunRecord& run, SaveSet& s) {
  RestoreJob& job = *run.job;
  if (e.volume == 0) return kEntryNotMatching;
  if (OpenVolume(run.owner, s, job.flags, e.volume, kPurposeRestore, job.saveSetName) != kRunOk) {
    s.unopenedVolume = e.volume;  // named by the end of the run
    return kEntryFailed;
  }
  LoadStatText(kLoadStatRestorePath, job.restorePath);
  LoadStatText(kLoadStatSaveSet, job.saveSetName);
  // A position the volume does not hold belongs to another save set or a
  // damaged index file; no seek goes there.
  const int64_t size = FileSize(s.file);
  if (size < 0 || e.position > static_cast<uint64_t>(size) || !StoredInfoMatches(e, s) ||
      FileSeek(s.file, e.position, FILE_BEGIN) != static_cast<int64_t>(e.position)) {
    CloseVolume(s);
    return kEntryNotMatching;
  }
  const SaveSetSource src{run.owner, &job.flags, job.saveSetName, &s};
  const FileInfo info = IndexEntryInfo(e);
  ReadBuffered = 1;
  SrcReset();
  uint16_t computed = 0;
  int outcome = RestoreEntry(e.name, info, &computed, src, run, RestoredTimes::kLastWriteOnly);
  if (outcome == kEntryRestored) {
    uint8_t stored[2];
    if (SaveSetRead(kPurposeRestore, stored, 2, src) != 2) {
      outcome = kEntryFailed;
    } else if (static_cast<uint16_t>(stored[0] | (stored[1] << 8)) != computed) {
      ++run.mismatches;
      LineWithName(AnsiText("%s → %s"), e.name, msg(kMsgCheckCodeMismatch));
    } else {
      InfoLine(e.name);
    }
  }
  ReadBuffered = 0;
  CloseVolume(s);
  return outcome;
}

// Every selected entry of the index list: 1, or 2 once one failed.
int RestoreSelectedEntries(RestoreRunRecord& run, SaveSet& s) {
  for (const IndexEntry* e = IndexListFirst(); e; e = e->next.get()) {
    if (e->selected != 1) continue;
    switch (RestoreIndexEntry(*e, run, s)) {
      case kEntryRestored:
        ++run.restored;
        break;
      case kEntrySkipped:
        ++run.skipped;
        LineWithName(AnsiText("%s → %s"), e->name, msg(kMsgRestoreSkipped));
        break;
      case kEntryNotMatching:
        ++run.skipped;
        LineWithName(msg(kMsgIndexEntryDiffers), e->name);
        CountShortfall(Shortfall::kNotMatching);
        break;
      default:
        return kRunFailed;
    }
  }
  return kRunOk;
}

}  // namespace

int IndexRestoreWorker(RestoreRunRecord* runRecord) {
  RestoreRunRecord& run = *runRecord;
  run.mismatches = run.restored = run.skipped = 0;
  ResetRunTally();
  bool any = false;
  for (const IndexEntry* e = IndexListFirst(); e; e = e->next.get())
    if (e->selected == 1) {
      PlanRunTally(1, e->dataSize);
      any = true;
    }
  ReadBuffered = 0;
  OpenRunLog();
  const bool privileges = AcquireRestorePrivileges(run.owner);
  LoadStatEnableCancel(0);
  InfoClear();
  InfoLine(msg(kMsgIndexRestoreStarts));
  ReportRunLogMissing();
  SaveSet& s = RestoreSaveSet;
  s.file = kInvalidFile;
  s.unopenedVolume = 0;
  ResetMediaState();
  LoadStatEnableCancel(1);

  // Nothing selected: the run stops at once. An entry that is refused or
  // skipped gets its line and the run goes on, as the full restore does;
  // a failure (a volume not had, a short read, a write, a stop) ends it.
  SaveSetLock lock;
  int result = any ? kRunOk : kRunFailed;
  if (any && !HoldSaveSetForRun(lock, run.owner, s, run.job->saveSetName, SaveSetUse::kShared)) result = kRunFailed;
  const DestinationReuseScope reuse;
  // Memory that runs out ends the run; its end says that it stopped.
  if (result == kRunOk) result = UnlessMemoryRunsOut([&] { return RestoreSelectedEntries(run, s); }, kMsgNone);
  CloseVolume(s);
  if (privileges) ReleaseRestorePrivileges();
  EndRestoreRun(run, result);
  return result;
}
