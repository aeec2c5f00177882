/*
 * Builds the in-memory index list by walking a save set's blocks from the header to the end block,
 * skipping file data instead of reading it. CreateIndexWorker fills the list's header, takes the
 * shared lock, opens volume 1 and reads the header block; CreateIndexEntries then appends one
 * entry per file block. Both work on process-wide state, and entries are added to whatever the
 * list already holds.
 */
#include <cstdio>
#include <cstring>

#include "inspect/index_list.h"
#include "inspect/index_list_run.h"
#include "inspect/inspect_run_common.h"
#include "platform/file.h"
#include "savesets/block_reader.h"
#include "savesets/input_buffer.h"
#include "savesets/media_volume.h"
#include "savesets/save_set_reader.h"
#include "savesets/save_set_in_use.h"
#include "shell/message_ids.h"
#include "shell/out_of_memory.h"
#include "shell/run_result.h"
#include "shell/run_services.h"
#include "shell/run_tally.h"
#include "shell/stat_fields.h"
#include "shell/stop_question.h"
#include "shell/shorten_path.h"

int CreateIndexEntries(const SaveSetSource& src) {
  const SaveSet& s = *src.saveSet;
  SaveSetBlock block;
  for (;;) {
    VolumeProgress(s);
    const BlockKind kind = ReadNextBlock(kPurposeIndex, &block, src);
    switch (kind) {
      case BlockKind::kFile: {
        VtStatText(kVtStatFile, ShortenPath(block.name, 46));
        // The entry takes the volume file's current position as the start of the data, so it must
        // be appended before the skip moves on.
        if (!IndexListAppendHere(block.name, s, block.info)) {
          msgbox(src.owner, msg(kMsgIndexOutOfMemory), kBoxTitle, MB_ICONHAND);
          return kRunFailed;
        }
        if (SaveSetSkip(kPurposeIndex, block.info.dataSize, src) != kRunOk) return kRunFailed;
        uint16_t code;
        // The code's value is not used here, but it lies between the data and the next block head
        // and has to be read past.
        if (!ReadStoredCode(kPurposeIndex, src, &code)) return kRunFailed;
        TallyEntryEnd(block.info.dataSize, 0, block.info.dataSize, block.info.size);
        break;
      }
      case BlockKind::kDirectory:
        TallyDirectory();
        break;
      case BlockKind::kEnd:
        VolumeProgress(s);
        return kRunOk;
      case BlockKind::kDamaged:
      case BlockKind::kEndMissing:
      case BlockKind::kReadFailed:
        return EndOnBrokenStream(kind, block, src);
    }
    VolumeProgress(s);
    if (UserStops(StatDialog::kVt, src.owner, kMsgStopView)) return kRunFailed;
  }
}

int CreateIndexWorker(ViewTestRunRecord* runRecord) {
  ViewTestRunRecord& run = *runRecord;
  ViewTestJob& job = *run.job;
  ResetRunTally();
  ReadBuffered = 0;
  IndexListHeader& header = TheIndexList.header;
  // Zeroing first leaves nothing of a longer, earlier name behind the new terminator.
  std::memset(header.linkedSaveSetName, 0, sizeof header.linkedSaveSetName);
  std::snprintf(header.linkedSaveSetName, kMaxPath, "%s", job.saveSetName);
  header.version = kIndexListVersion;

  SaveSet& s = InspectSaveSet;
  s.file = kInvalidFile;
  int result = kRunFailed;
  SaveSetLock lock;
  // The && stops early: no volume is opened unless the lock is held.
  if (HoldSaveSetForRun(lock, run.owner, s, job.saveSetName, SaveSetUse::kShared) &&
      OpenVolume(run.owner, s, job.flags, 1, kPurposeIndex, job.saveSetName) == kRunOk) {
    const SaveSetSource src{run.owner, &job.flags, job.saveSetName, &s};
    if (ReadHeaderBlock(kPurposeIndex, src) != kRunOk)
      msgbox(run.owner, msg(kMsgBadHeader), kBoxTitle, MB_ICONHAND);
    else
      result = UnlessMemoryRunsOut([&] { return CreateIndexEntries(src); }, kMsgNone);
    if (IsOpenFile(s.file)) FileClose(s.file);
    s.file = kInvalidFile;
  }
  if (result != 1) ReportUnopenedVolume(s);
  // Sent before the closing message, so the commands do not wait for it to be answered.
  SendMessageToMain(run.owner, UM_ENABLECOMMANDS, 1);
  SendMessageToMain(run.owner, UM_INSPECTEND);
  if (result == kRunOk)
    msgbox(run.owner, msg(kMsgIndexCreated), kBoxTitle, MB_ICONINFORMATION);
  else
    msgbox(run.owner, msg(kMsgIndexInterrupted), kBoxTitle, MB_ICONEXCLAMATION);
  return result;
}
