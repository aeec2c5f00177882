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

// "%s -> %s": a destination and what became of it.
void DestinationLine(const char* destination, MessageId n) {
  char line[1024];
  std::snprintf(line, sizeof line, "%s -> %s", destination, msg(n));
  InfoLine(line);
}

// The entry's data are not wanted: skipped, or failed when they cannot be
// read past.
int SkipEntry(uint32_t dataSize, const SaveSetSource& src) {
  return SkipEntryData(dataSize, src) == kRunOk ? kEntrySkipped : kEntryFailed;
}

int Refuse(MessageId refusal, const char* storedName, uint32_t dataSize, const SaveSetSource& src) {
  InfoLineWithName(refusal, storedName);
  CountShortfall(Shortfall::kRefused);
  return SkipEntry(dataSize, src);
}

// The destination cannot be created: skipped with flag 0x80 (its data
// passed over unless already read), else its line and the entry fails.
int Uncreatable(const char* destination, uint32_t flags, uint32_t dataSize, const SaveSetSource& src,
                bool dataRead) {
  if (flags & RJ_SKIP_UNCREATABLE) {
    CountShortfall(Shortfall::kSkipped);
    return dataRead ? kEntrySkipped : SkipEntry(dataSize, src);
  }
  DestinationLine(destination, kMsgRestoreCreateFailed);
  return kEntryFailed;
}

// The new file of a failed entry is removed; what stood at the
// destination stays as it was.
int FailEntry(DestinationDirectory& dir, FileHandle f) {
  FileClose(f);
  dir.DiscardReplacement();
  return kEntryFailed;
}

// A write of the new file failed (a full disk among others).
int WriteFailed(const char* destination, DestinationDirectory& dir, FileHandle f) {
  DestinationLine(destination, kMsgDataWriteFailed);
  CountShortfall(Shortfall::kUnwritten);
  return FailEntry(dir, f);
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
  std::string directories, name;
  SplitDestinationTail(tail, &directories, &name);

  DestinationDirectory dir;
  DirectoryWalk walk = DirectoryWalk::kMissing;
  MessageId refusal = RefusalOfTail(tail, true);
  if (refusal == kMsgNone && destination.size() < kMaxPath)
    refusal = OpenDestination(job.restorePath, directories, false, &dir, &walk);
  if (refusal == kMsgNone && dir.IsOpen() && IsVolumeOfSaveSet(dir, name.c_str(), *src.saveSet))
    refusal = kMsgRestoreOwnVolume;
  if (refusal != kMsgNone) return Refuse(refusal, storedName, info.dataSize, src);

  EntryKind kind = dir.IsOpen() ? dir.KindOf(name.c_str()) : EntryKind::kNothing;
  bool asked = false;
  if (!AskBeforeRestore(src.owner, destination.c_str(), info.attributes, flags,
                        kind != EntryKind::kNothing, &asked))
    return SkipEntry(info.dataSize, src);

  LoadStatText(kLoadStatFile, baseName);
  LoadStatText(kLoadStatSize, FormatThousands(info.size));
  if (destination.size() >= kMaxPath) {
    InfoLine(msg(kMsgRestorePathTooLong));
    return kEntryFailed;
  }
  // Walked again, making what is missing, when something was missing or a
  // question waited (then anything may have changed meanwhile); the
  // directory of the last walk is the one written to.
  if (!dir.IsOpen() || asked) {
    refusal = OpenDestination(job.restorePath, directories, true, &dir, &walk);
    if (refusal == kMsgNone && dir.IsOpen() && IsVolumeOfSaveSet(dir, name.c_str(), *src.saveSet))
      refusal = kMsgRestoreOwnVolume;
    if (refusal != kMsgNone) return Refuse(refusal, storedName, info.dataSize, src);
    kind = dir.IsOpen() ? dir.KindOf(name.c_str()) : EntryKind::kNothing;
  }
  const char* dest = destination.c_str();
  if (!dir.IsOpen() || kind == EntryKind::kDirectory)
    return Uncreatable(dest, flags, info.dataSize, src, false);
  FileHandle f = dir.CreateReplacement(name.c_str());
  if (!IsOpenFile(f)) return Uncreatable(dest, flags, info.dataSize, src, false);

  TallyEntryBegin(info.dataSize);
  OutReset();
  if (info.method == kMethodStored) {
    if (CopyStoredData(f, info.dataSize, src) != kRunOk)
      return OutWriteFailed() ? WriteFailed(dest, dir, f) : FailEntry(dir, f);
  } else {
    LoadStatText(kLoadStatActivity, AnsiText("展開中..."));
    int64_t r = info.method == kMethodLzss
                    ? LzssDecode(f, info.dataSize, info.size, kDecodeProgressStep, src.owner, src)
                    : DictDecode(f, info.dataSize, info.size, kDecodeProgressStep, src.owner, src);
    if (r < 0) {
      if (OutWriteFailed()) return WriteFailed(dest, dir, f);
      if (r != -3) {
        InfoLineWithName(kMsgRestoreExpandFailed, storedName);
        CountShortfall(Shortfall::kUnwritten);
      }
      return FailEntry(dir, f);
    }
    LoadStatText(kLoadStatActivity, "");
  }
  *checkCode = CheckCodeValue();
  if (OutFlush(f) != 0) return WriteFailed(dest, dir, f);

  const FileTime creation = info.creationTime;
  const FileTime lastAccess = info.lastAccessTime;
  const FileTime lastWrite = info.lastWriteTime;
  if (lastWriteOnly)
    FileSetTimes(f, nullptr, nullptr, &lastWrite);
  else
    FileSetTimes(f, &creation, &lastAccess, &lastWrite);
  uint32_t attributes = info.attributes;
  if (flags & RJ_SET_ARCHIVE) attributes |= FILE_ATTRIBUTE_ARCHIVE;
  // Through the descriptor, after the times, so the file's state is final
  // before it takes the destination's name.
  DestinationDirectory::SetOrdinaryMode(f);
  FileSetAttributes(f, attributes);
  if (FileClose(f) != 0) {
    DestinationLine(dest, kMsgDataWriteFailed);
    CountShortfall(Shortfall::kUnwritten);
    dir.DiscardReplacement();
    return kEntryFailed;
  }
  if (!dir.CommitReplacement(name.c_str())) return Uncreatable(dest, flags, info.dataSize, src, true);
  TallyEntryEnd(info.dataSize, info.size, info.dataSize, info.size);
  return kEntryRestored;
}
