/*
 * Runs a view or a test of a save set from the start line to the end line; both workers are the
 * same InspectRun with a flag. It takes the shared lock, opens volume 1, checks the header block
 * and then lets ViewEntries or TestEntries walk the blocks, whose result picks the closing line.
 * InspectSaveSet and ReadBuffered are process-wide, so two runs must not overlap.
 */
#include <cstdio>

#include "inspect/inspect_run_common.h"
#include "shell/message_ids.h"
#include "shell/out_of_memory.h"
#include "shell/run_result.h"
#include "shell/scaled_progress.h"
#include "inspect/view_test_run.h"
#include "platform/file.h"
#include "savesets/block_reader.h"
#include "savesets/input_buffer.h"
#include "savesets/media_volume.h"
#include "savesets/save_set_reader.h"
#include "savesets/save_set_in_use.h"
#include "shell/run_services.h"
#include "shell/run_tally.h"
#include "shell/stop_question.h"
#include "settings/log_file.h"

namespace {

// Both runs: start line, volume 1, header, block loop, end of run.
int InspectRun(ViewTestRunRecord& run, bool test) {
  ViewTestJob& job = *run.job;
  run.mismatches = 0;
  ResetRunTally();
  OpenRunLog();
  InfoClear();
  InfoLine(msg(test ? kMsgTestStarts : kMsgViewStarts));
  ReportRunLogMissing();
  // A test reads all the data and goes through the input buffer; a view skips the data and reads
  // direct.
  ReadBuffered = test ? 1 : 0;
  SaveSet& s = InspectSaveSet;
  s.file = kInvalidFile;
  ResetMediaState();
  const uint32_t purpose = test ? kPurposeTest : kPurposeView;
  SaveSetLock lock;
  // && binds tighter than ?:, and the volume is opened only once the lock is held.
  int result = HoldSaveSetForRun(lock, run.owner, s, job.saveSetName, SaveSetUse::kShared) &&
                       OpenVolume(run.owner, s, job.flags, 1, purpose, job.saveSetName) == kRunOk
                   ? kRunOk
                   : kRunFailed;
  if (result == kRunOk) {
    if (test) SrcReset();
    const SaveSetSource src{run.owner, &job.flags, job.saveSetName, &s};
    if (ReadHeaderBlock(purpose, src) == kRunOk) {
      // The run's end line follows (2036 when memory ran out).
      result = UnlessMemoryRunsOut([&] { return test ? TestEntries(src, run) : ViewEntries(src); }, kMsgNone);
    } else {
      msgbox(run.owner, msg(kMsgBadHeader), kBoxTitle, MB_ICONHAND);
      result = kRunFailed;
    }
    // The walk may have moved on to a later volume or have none open, so the handle is tested
    // before it is closed.
    if (IsOpenFile(s.file)) FileClose(s.file);
    s.file = kInvalidFile;
  }
  if (result != kRunOk) ReportUnopenedVolume(s);
  InfoLine(msg(result == kRunOk ? kMsgRunDone : kMsgRunStopped));
  SendMessageToMain(run.owner, UM_ENABLECOMMANDS, 1);
  SendMessageToMain(run.owner, UM_INSPECTEND);
  InfoEnableClose(1);
  if (test) ReadBuffered = 0;
  InfoLogClose();
  return result;
}

}  // namespace

int ViewWorker(ViewTestRunRecord* run) { return InspectRun(*run, false); }
int TestWorker(ViewTestRunRecord* run) { return InspectRun(*run, true); }

int ViewEntries(const SaveSetSource& src) {
  const SaveSet& s = *src.saveSet;
  // Room for a name of 260 bytes with its zero, plus two brackets: 262 of 268.
  char line[kMaxPath + 8];
  SaveSetBlock block;
  for (;;) {
    VolumeProgress(s);
    const BlockKind kind = ReadNextBlock(kPurposeView, &block, src);
    switch (kind) {
      case BlockKind::kFile: {
        if (SaveSetSkip(kPurposeView, block.info.dataSize, src) != kRunOk) return kRunFailed;
        uint16_t code;
        if (!ReadStoredCode(kPurposeView, src, &code)) return kRunFailed;
        // Listed only after the skip and the code read have succeeded, since the line shows the
        // stored code.
        ListEntry(block.name, block.info, code);
        TallyEntryEnd(block.info.dataSize, 0, block.info.dataSize, block.info.size);
        break;
      }
      case BlockKind::kDirectory:
        std::snprintf(line, sizeof line, "[%s]", block.name);
        InfoLine(line);
        TallyDirectory();
        break;
      case BlockKind::kEnd:
        if (IsOpenFile(s.file)) {
          const int64_t size = FileSize(s.file);
          // Fills the bar from the size alone, wherever in the file the end block lay.
          if (size >= 0) ScaledProgress(VtStatProgress, size, size);
        }
        return kRunOk;
      case BlockKind::kDamaged:
      case BlockKind::kEndMissing:
      case BlockKind::kReadFailed:
        return EndOnBrokenStream(kind, block, src);
    }
    if (UserStops(StatDialog::kVt, src.owner, kMsgStopView)) return kRunFailed;
    VolumeProgress(s);
  }
}
