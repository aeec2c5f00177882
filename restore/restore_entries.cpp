#include <cstdio>
#include <cstring>
#include <string>

#include "inspect/ansi_text.h"
#include "inspect/block_damage.h"
#include "restore/restore_destination.h"
#include "restore/restore_entry.h"
#include "restore/restore_run.h"
#include "savesets/save_set_reader.h"
#include "shell/make_path.h"
#include "shell/message_table.h"
#include "shell/run_services.h"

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
  int refusal = HasDotDotComponent(tail) ? kMsgRestoreDotDot : 0;
  if (!refusal && destination.size() < kMaxPath)
    refusal = CheckRestoreDestination(job.restorePath, destination, true);
  char line[1024];
  if (refusal) {
    std::snprintf(line, sizeof line, msg(refusal), name);
    InfoLine(line);
    return;
  }
  std::snprintf(line, sizeof line, "[%s]", destination.c_str());
  if (destination.size() < kMaxPath) {
    MakePath(0, destination.c_str());
    InfoLine(line);
  } else {
    InfoLine(line);
    InfoLine(msg(121));
  }
}

}  // namespace

int RestoreEntries(const SaveSetSource& src, RestoreRunRecord& run) {
  char name[kMaxPath];
  for (;;) {
    BlockHead head;
    if (ReadBlockHead(kPurposeRestore, &head, src) != 1) return 2;
    if (head.id == kFileBlockId) {
      if (NameLengthDamaged(head.nameLength)) {
        ShowBadBlockId(src.owner, *src.saveSet, head.id);
        return 2;
      }
      FileInfo info;
      bool damaged = false;
      if (ReadFileEntry(kPurposeRestore, &info, name, head.nameLength, src, &damaged) != 1) {
        if (!damaged) continue;
        ShowBadBlockId(src.owner, *src.saveSet, head.id);
        return 2;
      }
      uint16_t computed = 0;
      int outcome = RestoreEntry(name, info, &computed, src, run, false);
      if (outcome == kEntryFailed) return 2;
      uint8_t stored[2];
      if (SaveSetRead(kPurposeRestore, stored, 2, src) != 2) return 2;
      const uint16_t storedCode = static_cast<uint16_t>(stored[0] | (stored[1] << 8));
      if (outcome == kEntrySkipped) {
        ++run.skipped;
        ResultLine(name, msg(116));
      } else if (storedCode == computed) {
        ++run.restored;
        ResultLine(name, msg(46));
      } else {
        ++run.restored;
        ++run.mismatches;
        ResultLine(name, msg(45));
      }
    } else if (head.id == kDirBlockId) {
      if (NameLengthDamaged(head.nameLength)) {
        ShowBadBlockId(src.owner, *src.saveSet, head.id);
        return 2;
      }
      if (SaveSetRead(kPurposeRestore, name, head.nameLength, src) != head.nameLength) return 2;
      if (!NameTerminated(name, head.nameLength)) {
        ShowBadBlockId(src.owner, *src.saveSet, head.id);
        return 2;
      }
      RestoreDirectory(name, *run.job);
    } else if (head.id == kEndBlockId) {
      return 1;
    } else {
      ShowBadBlockId(src.owner, *src.saveSet, head.id);
      return 2;
    }
  }
}
