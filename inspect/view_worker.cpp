#include <cstdio>

#include "inspect/block_damage.h"
#include "inspect/inspect_run_common.h"
#include "inspect/scaled_progress.h"
#include "inspect/view_test_run.h"
#include "platform/file.h"
#include "savesets/input_buffer.h"
#include "savesets/media_volume.h"
#include "savesets/save_set_reader.h"
#include "shell/run_services.h"

namespace {

// Both runs: start line, volume 1, header, block loop, end of run.
int InspectRun(ViewTestRunRecord& run, bool test) {
  ViewTestJob& job = *run.job;
  run.mismatches = 0;
  InfoLogOpen();
  InfoClear();
  InfoLine(msg(test ? 47 : 43));
  ReadBuffered = test ? 1 : 0;
  SaveSet& s = InspectSaveSet;
  s.file = 0;
  ResetMediaState();
  const uint32_t purpose = test ? kPurposeTest : kPurposeView;
  int result = OpenVolume(run.owner, s, job.flags, 1, purpose, job.saveSetName) == 1 ? 1 : 2;
  if (result == 1) {
    if (test) SrcReset();
    const SaveSetSource src{run.owner, &job.flags, job.saveSetName, &s};
    if (ReadHeaderBlock(purpose, src) == 1) {
      result = test ? TestEntries(src, run) : ViewEntries(src);
    } else {
      msgbox(run.owner, msg(41), kBoxTitle, MB_ICONHAND);
      result = 2;
    }
    if (IsOpenFile(s.file)) FileClose(s.file);
    s.file = 0;
  }
  InfoLine(msg(result == 1 ? 38 : 36));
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
  char name[kMaxPath];
  char line[kMaxPath + 8];
  for (;;) {
    VolumeProgress(s);
    BlockHead head;
    if (ReadBlockHead(kPurposeView, &head, src) != 1) return 2;
    if (head.id == kFileBlockId) {
      if (NameLengthDamaged(head.nameLength)) {
        ShowBadBlockId(src.owner, s, head.id);
        return 2;
      }
      FileInfo info;
      bool damaged = false;
      const int read = ReadFileEntry(kPurposeView, &info, name, head.nameLength, src, &damaged);
      if (read != 1 && damaged) {
        ShowBadBlockId(src.owner, s, head.id);
        return 2;
      }
      if (read == 1) {
        if (SaveSetSkip(kPurposeView, info.dataSize, src) != 1) return 2;
        uint16_t code;
        if (!ReadStoredCode(kPurposeView, src, &code)) return 2;
        ListEntry(name, info, code);
      }
    } else if (head.id == kDirBlockId) {
      if (NameLengthDamaged(head.nameLength)) {
        ShowBadBlockId(src.owner, s, head.id);
        return 2;
      }
      if (SaveSetRead(kPurposeView, name, head.nameLength, src) != head.nameLength) return 2;
      if (!NameTerminated(name, head.nameLength)) {
        ShowBadBlockId(src.owner, s, head.id);
        return 2;
      }
      std::snprintf(line, sizeof line, "[%s]", name);
      InfoLine(line);
    } else if (head.id == kEndBlockId) {
      if (IsOpenFile(s.file)) {
        const int64_t size = FileSize(s.file);
        if (size >= 0) ScaledProgress(VtStatProgress, size, size);
      }
      return 1;
    } else {
      ShowBadBlockId(src.owner, s, head.id);
      return 2;
    }
    if (InspectStopAsked(src.owner, 50)) return 2;
    VolumeProgress(s);
  }
}
