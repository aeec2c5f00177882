#include <cstdio>
#include <cstring>

#include "inspect/block_damage.h"
#include "inspect/index_list.h"
#include "inspect/index_list_run.h"
#include "inspect/inspect_run_common.h"
#include "platform/file.h"
#include "savesets/input_buffer.h"
#include "savesets/media_volume.h"
#include "savesets/save_set_reader.h"
#include "shell/run_services.h"
#include "shell/shorten_path.h"

int CreateIndexEntries(const SaveSetSource& src) {
  const SaveSet& s = *src.saveSet;
  char name[kMaxPath];
  for (;;) {
    VolumeProgress(s);
    BlockHead head;
    if (ReadBlockHead(kPurposeIndex, &head, src) != 1) return 2;
    if (head.id == kFileBlockId) {
      if (NameLengthDamaged(head.nameLength)) {
        ShowBadBlockId(src.owner, s, head.id);
        return 2;
      }
      FileInfo info;
      bool damaged = false;
      const int read = ReadFileEntry(kPurposeIndex, &info, name, head.nameLength, src, &damaged);
      if (read != 1 && damaged) {
        ShowBadBlockId(src.owner, s, head.id);
        return 2;
      }
      if (read == 1) {
        VtStatText(770, ShortenPath(name, 46));
        const int64_t position = FileTell(s.file);
        if (position < 0 || position > 0xFFFFFFFFLL) return 2;
        if (!IndexListAppend(name, s.volumeNumber, static_cast<uint32_t>(position), info)) {
          msgbox(src.owner, msg(66), kBoxTitle, MB_ICONHAND);
          return 2;
        }
        if (SaveSetSkip(kPurposeIndex, info.dataSize, src) != 1) return 2;
        uint16_t code;
        if (!ReadStoredCode(kPurposeIndex, src, &code)) return 2;
      }
    } else if (head.id == kDirBlockId) {
      if (SaveSetSkip(kPurposeIndex, head.nameLength, src) != 1) return 2;
    } else if (head.id == kEndBlockId) {
      VolumeProgress(s);
      return 1;
    } else {
      ShowBadBlockId(src.owner, s, head.id);
      return 2;
    }
    VolumeProgress(s);
    if (InspectStopAsked(src.owner, 50)) return 2;
  }
}

int CreateIndexWorker(ViewTestRunRecord* runRecord) {
  ViewTestRunRecord& run = *runRecord;
  ViewTestJob& job = *run.job;
  ReadBuffered = 0;
  IndexListHeader& header = TheIndexList.header;
  std::memset(header.linkedSaveSetName, 0, sizeof header.linkedSaveSetName);
  std::snprintf(header.linkedSaveSetName, kMaxPath, "%s", job.saveSetName);
  header.version = kIndexListVersion;

  SaveSet& s = InspectSaveSet;
  s.file = 0;
  int result = 2;
  if (OpenVolume(run.owner, s, job.flags, 1, kPurposeIndex, job.saveSetName) == 1) {
    const SaveSetSource src{run.owner, &job.flags, job.saveSetName, &s};
    if (ReadHeaderBlock(kPurposeIndex, src) != 1)
      msgbox(run.owner, msg(41), kBoxTitle, MB_ICONHAND);
    else
      result = CreateIndexEntries(src);
    if (IsOpenFile(s.file)) FileClose(s.file);
    s.file = 0;
  }
  SendMessageToMain(run.owner, UM_ENABLECOMMANDS, 1);
  SendMessageToMain(run.owner, UM_INSPECTEND);
  if (result == 1)
    msgbox(run.owner, msg(68), kBoxTitle, MB_ICONINFORMATION);
  else
    msgbox(run.owner, msg(80), kBoxTitle, MB_ICONEXCLAMATION);
  return result;
}
