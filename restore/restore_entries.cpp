#include <cstdio>
#include <cstring>
#include <string>

#include "inspect/ansi_text.h"
#include "restore/restore_destination.h"
#include "restore/restore_entry.h"
#include "restore/restore_run.h"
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

}  // namespace

int RestoreEntries(const SaveSetSource& src, RestoreRunRecord& run) {
  SaveSetBlock block;
  for (;;) {
    const BlockKind kind = ReadNextBlock(kPurposeRestore, &block, src);
    switch (kind) {
      case BlockKind::kFile: {
        const char* name = block.name;
        uint16_t computed = 0;
        const int outcome = RestoreEntry(name, block.info, &computed, src, run, false);
        if (outcome == kEntryFailed) return kRunFailed;
        uint8_t stored[2];
        if (SaveSetRead(kPurposeRestore, stored, 2, src) != 2) return kRunFailed;
        const uint16_t storedCode = static_cast<uint16_t>(stored[0] | (stored[1] << 8));
        if (outcome == kEntrySkipped) {
          ++run.skipped;
          ResultLine(name, msg(kMsgRestoreSkipped));
        } else if (storedCode == computed) {
          ++run.restored;
          ResultLine(name, msg(kMsgCheckCodeOk));
        } else {
          ++run.restored;
          ++run.mismatches;
          ResultLine(name, msg(kMsgCheckCodeMismatch));
        }
        break;
      }
      case BlockKind::kDirectory:
        RestoreDirectory(block.name, *run.job);
        TallyDirectory();
        break;
      case BlockKind::kEnd:
        return kRunOk;
      case BlockKind::kDamaged:
      case BlockKind::kEndMissing:
      case BlockKind::kReadFailed:
        return EndOnBrokenStream(kind, block, src);
    }
  }
}
