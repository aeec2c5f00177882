#include <cstdio>
#include <string>

#include "compression/check_code.h"
#include "compression/dict.h"
#include "compression/lzss.h"
#include "compression/output_buffer.h"
#include "inspect/ansi_text.h"
#include "platform/attributes.h"
#include "restore/restore_destination.h"
#include "restore/restore_entry.h"
#include "shell/file_name_part.h"
#include "shell/format_thousands.h"
#include "shell/message_ids.h"
#include "shell/run_result.h"
#include "shell/run_services.h"
#include "shell/run_tally.h"
#include "shell/stat_fields.h"

namespace {

constexpr uint32_t kDecodeProgressStep = 16384;

void InfoLineWithName(MessageId n, const char* name) {
  char line[1024];
  std::snprintf(line, sizeof line, msg(n), name);
  InfoLine(line);
}

// The entry's data are not wanted: skipped, or failed when they cannot be
// read past.
int SkipEntry(uint32_t dataSize, const SaveSetSource& src) {
  return SkipEntryData(dataSize, src) == kRunOk ? kEntrySkipped : kEntryFailed;
}

// Closes a destination whose entry failed; what was written stays.
int FailEntry(FileHandle f) {
  OutFlush(f);
  FileClose(f);
  return kEntryFailed;
}

}  // namespace

int RestoreEntry(const char* storedName, const FileInfo& info, uint16_t* checkCode,
                 const SaveSetSource& src, RestoreRunRecord& run, bool lastWriteOnly) {
  const RestoreJob& job = *run.job;
  const uint32_t flags = job.flags;
  char baseName[kMaxPath];
  FileNamePart(storedName, baseName);
  const char* tail = (flags & RJ_NO_DIRECTORIES) ? baseName : StoredNameRemainder(storedName);
  const std::string destination = JoinRestorePath(job.restorePath, tail);

  MessageId refusal = HasDotDotComponent(tail) ? kMsgRestoreDotDot : kMsgNone;
  if (refusal == kMsgNone && destination.size() < kMaxPath)
    refusal = CheckRestoreDestination(job.restorePath, destination, false);
  if (refusal != kMsgNone) {
    InfoLineWithName(refusal, storedName);
    CountShortfall(Shortfall::kRefused);
    return SkipEntry(info.dataSize, src);
  }

  if (!AskBeforeRestore(src.owner, destination.c_str(), info.attributes, flags))
    return SkipEntry(info.dataSize, src);

  LoadStatText(kLoadStatFile, baseName);
  LoadStatText(kLoadStatSize, FormatThousands(info.size));
  if (destination.size() >= kMaxPath) {
    InfoLine(msg(kMsgRestorePathTooLong));
    return kEntryFailed;
  }
  const char* dest = destination.c_str();
  MakeDestinationDirectory(destination);
  // A read-only file left by an earlier restore can then be replaced. A
  // symbolic link is replaced by the open, and a file with further names
  // loses this one first, so nothing outside the restore path is written.
  switch (DestinationKindOf(dest)) {
    case DestinationKind::kSharedFile: RemoveDestinationName(dest); break;
    case DestinationKind::kOther: SetFileAttributes(dest, FILE_ATTRIBUTE_NORMAL); break;
    default: break;
  }

  FileHandle f = FileOpen(dest, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS,
                          FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS);
  if (!IsOpenFile(f)) {
    if (flags & RJ_SKIP_UNCREATABLE) {
      CountShortfall(Shortfall::kSkipped);
      return SkipEntry(info.dataSize, src);
    }
    char line[1024];
    std::snprintf(line, sizeof line, "%s -> %s", dest, msg(kMsgRestoreCreateFailed));
    InfoLine(line);
    return kEntryFailed;
  }

  TallyEntryBegin(info.dataSize);
  OutReset();
  if (info.method == kMethodStored) {
    if (CopyStoredData(f, info.dataSize, src) != kRunOk) return FailEntry(f);
  } else {
    LoadStatText(kLoadStatActivity, AnsiText("展開中..."));
    int64_t r = info.method == kMethodLzss
                    ? LzssDecode(f, info.dataSize, info.size, kDecodeProgressStep, src.owner, src)
                    : DictDecode(f, info.dataSize, info.size, kDecodeProgressStep, src.owner, src);
    if (r < 0) return FailEntry(f);
    LoadStatText(kLoadStatActivity, "");
  }
  *checkCode = CheckCodeValue();
  if (OutFlush(f) != 0) {
    FileClose(f);
    return kEntryFailed;
  }

  const FileTime creation = info.creationTime;
  const FileTime lastAccess = info.lastAccessTime;
  const FileTime lastWrite = info.lastWriteTime;
  if (lastWriteOnly)
    FileSetTimes(f, nullptr, nullptr, &lastWrite);
  else
    FileSetTimes(f, &creation, &lastAccess, &lastWrite);
  uint32_t attributes = info.attributes;
  if (flags & RJ_SET_ARCHIVE) attributes |= FILE_ATTRIBUTE_ARCHIVE;
  // Through the descriptor, after the times, so the file's state is final.
  FileSetAttributes(f, attributes);
  if (FileClose(f) != 0) return kEntryFailed;
  TallyEntryEnd(info.dataSize, info.size, info.dataSize, info.size);
  return kEntryRestored;
}
