#include "restore/restore_entries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "inspect/ansi_text.h"
#include "restore/restore_destination.h"
#include "restore/restore_entry.h"
#include "restore/restore_pipeline.h"
#include "savesets/block_reader.h"
#include "savesets/save_set_reader.h"
#include "shell/message_ids.h"
#include "shell/run_result.h"
#include "shell/run_services.h"
#include "shell/run_tally.h"

namespace {

void ResultLine(const char* name, const char* result) {
  char line[1024];
  std::snprintf(line, sizeof line, AnsiText("%s → %s"), name, result);
  InfoLine(line);
}

// A directory block's name has been read; recreate it when asked to.
void RestoreDirectory(const char* name, const RestoreJob& job) {
  if (!(job.flags & RJ_MAKE_DIRECTORIES) || (job.flags & RJ_NO_DIRECTORIES)) return;
  const char* tail = StoredNameRemainder(name);
  const std::string destination = JoinRestorePath(job.restorePath, tail);
  MessageId refusal = RefusalOfTail(tail, false);
  char line[1024];
  if (refusal == kMsgNone && destination.size() < kMaxPath) {
    DestinationDirectory dir;
    DirectoryWalk walk;
    refusal = OpenDestination(job.restorePath, tail, true, &dir, &walk);
  }
  if (refusal != kMsgNone) {
    std::snprintf(line, sizeof line, msg(refusal), name);
    InfoLine(line);
    CountShortfall(Shortfall::kRefused);
    return;
  }
  std::snprintf(line, sizeof line, "[%s]", destination.c_str());
  InfoLine(line);
  if (destination.size() >= kMaxPath) InfoLine(msg(kMsgRestoreDirectoryTooLong));
}

// The line of a file entry once its stored check code is read.
void EntryLine(const char* name, const FileInfo& info, int outcome, uint16_t storedCode, uint16_t computed,
               RestoreRunRecord& run) {
  EntryRecord record{name, info.size, info.dataSize, info.method, info.lastWriteTime, EntryResult::kOk, 0};
  MessageId result;
  if (outcome == kEntrySkipped) {
    ++run.skipped;
    result = kMsgRestoreSkipped;
    record.result = EntryResult::kSkipped;
  } else if (storedCode == computed) {
    ++run.restored;
    result = kMsgCheckCodeOk;
  } else {
    ++run.restored;
    ++run.mismatches;
    result = kMsgCheckCodeMismatch;
    record.result = EntryResult::kMismatch;
  }
  record.message = MessageNumber(result);
  EntryLinesBegin();
  ResultLine(name, msg(result));
  EntryLinesEnd(record);
}

// One file entry as a run on one thread restores it.
int RestoreFileEntry(const SaveSetBlock& block, const SaveSetSource& src, RestoreRunRecord& run) {
  uint16_t computed = 0;
  const int outcome = RestoreEntry(block.name, block.info, &computed, src, run, RestoredTimes::kAll);
  if (outcome == kEntryFailed) return kRunFailed;
  uint16_t storedCode;
  if (!ReadStoredCode(kPurposeRestore, src, &storedCode)) return kRunFailed;
  EntryLine(block.name, block.info, outcome, storedCode, computed, run);
  return kRunOk;
}

// One file entry queued for the pipeline, or restored here when it is too
// large for the workers. Every method is queued: the workers write the
// files ahead, unnamed, and this thread only names them.
int QueueFileEntry(const SaveSetBlock& block, const SaveSetSource& src, RestoreRunRecord& run,
                   RestorePipeline& pipeline) {
  if (!RestorePipeline::ForWorkers(block.info)) {
    if (!pipeline.Drain(src.owner)) return kRunFailed;
    return RestoreFileEntry(block, src, run);
  }
  if (!pipeline.Reap()) return kRunFailed;
  std::unique_ptr<QueuedEntry> queued;
  const int outcome = QueueEntry(block.name, block.info, src, run, RestoredTimes::kAll, pipeline, &queued);
  if (outcome != kEntryQueued) {
    // What stops here follows the lines of the entries queued before.
    if (!pipeline.Drain(src.owner) || outcome == kEntryFailed) return kRunFailed;
    uint16_t storedCode;
    if (!ReadStoredCode(kPurposeRestore, src, &storedCode)) return kRunFailed;
    EntryLine(block.name, block.info, outcome, storedCode, 0, run);
    return kRunOk;
  }
  uint16_t storedCode = 0;
  const bool codeRead = ReadStoredCode(kPurposeRestore, src, &storedCode);
  const std::string name = block.name;
  const FileInfo info = block.info;
  queued->finish = [&run, name, info, storedCode, codeRead](int outcome, uint16_t computed) {
    if (outcome == kEntryFailed || !codeRead) return kRunFailed;
    EntryLine(name.c_str(), info, outcome, storedCode, computed, run);
    return kRunOk;
  };
  if (!pipeline.Add(std::move(queued), src.owner)) return kRunFailed;
  if (!codeRead) {
    pipeline.Drain(src.owner);
    return kRunFailed;
  }
  return kRunOk;
}

}  // namespace

int RestoreEntries(const SaveSetSource& src, RestoreRunRecord& run) {
  const DestinationReuseScope reuse;
  // The run thread reads and writes; with more threads than one, the
  // others (kRestoreWorkers at most) expand.
  std::unique_ptr<RestorePipeline> pipeline;
  if (run.threads > 1) pipeline = std::make_unique<RestorePipeline>(std::min(run.threads - 1, kRestoreWorkers));
  // No worker could be started: the one-thread way.
  if (pipeline && pipeline->Workers() == 0) pipeline.reset();
  // Before the run thread shows anything itself, the queued entries'
  // lines are out.
  auto drained = [&] { return pipeline == nullptr || pipeline->Drain(src.owner); };
  SaveSetBlock block;
  for (;;) {
    const BlockKind kind = ReadNextBlock(kPurposeRestore, &block, src);
    switch (kind) {
      case BlockKind::kFile: {
        const int r = pipeline ? QueueFileEntry(block, src, run, *pipeline) : RestoreFileEntry(block, src, run);
        if (r != kRunOk) return r;
        break;
      }
      case BlockKind::kDirectory:
        if ((run.job->flags & RJ_MAKE_DIRECTORIES) && !drained()) return kRunFailed;
        RestoreDirectory(block.name, *run.job);
        TallyDirectory();
        break;
      case BlockKind::kEnd:
        return drained() ? kRunOk : kRunFailed;
      case BlockKind::kDamaged:
      case BlockKind::kEndMissing:
      case BlockKind::kReadFailed:
        if (!drained()) return kRunFailed;
        return EndOnBrokenStream(kind, block, src);
    }
  }
}
