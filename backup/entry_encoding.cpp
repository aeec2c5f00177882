#include "backup/entry_encoding.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "backup/exclusion_rules.h"
#include "compression/check_code.h"
#include "compression/dict.h"
#include "compression/lzss.h"
#include "inspect/index_list.h"
#include "platform/attributes.h"
#include "platform/owned_file.h"
#include "savesets/save_set_writer.h"
#include "settings/settings.h"
#include "shell/message_ids.h"
#include "shell/run_result.h"
#include "shell/run_services.h"
#include "shell/run_tally.h"
#include "shell/scaled_progress.h"
#include "shell/stat_fields.h"

namespace {

// Every piece of entry data passes through this buffer on its way into the
// save set.
uint8_t CopyBuffer[kCopyPieceSize];


// The temporary file of one entry, created only when compression is tried:
// its name is removed as soon as it is open, so that nothing is left in
// the temporary folder however the run ends, a killed process included.
FileHandle OpenNamelessTempFile() {
  char directory[kMaxPath];
  char name[kMaxPath];
  if (GetTempPath(kMaxPath, directory) == 0) std::strcpy(directory, ".");
  if (GetTempFileName(directory, "TLBX", 0, name) == 0) return kInvalidFile;
  const FileHandle f = FileOpen(name, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_NO_FOLLOW);
  FileDelete(name);
  return f;
}

void LineWithName(MessageId message, const char* path) {
  char line[1024];
  std::snprintf(line, sizeof line, msg(message), path);
  InfoLine(line);
}

bool CompressionAllowed(const SelectedFile& entry, const BackupJob& job) {
  if (job.flags & BJ_NO_COMPRESS) return false;
  if (entry.size <= 3) return false;
  if (entry.storeOnly != 0) return false;
  const int64_t size = entry.size;
  const int64_t upper = CompressSizeUpper;
  const int64_t lower = CompressSizeLower;
  if (upper >= 1 && size >= upper) return false;
  if (lower >= 1 && size <= lower) return false;
  return true;
}

// Reads up to n bytes; what the file does not deliver becomes zeros.
uint32_t ReadPiece(FileHandle f, uint32_t n) {
  int32_t got = FileRead(f, CopyBuffer, n);
  uint32_t delivered = got > 0 ? static_cast<uint32_t>(got) : 0;
  if (delivered < n) std::memset(CopyBuffer + delivered, 0, n - delivered);
  return n - delivered;
}

// The source still has the size and last-write time it was listed with.
bool Unchanged(FileHandle f, const SelectedFile& entry) {
  FileTime creation = 0, access = 0, write = 0;
  return FileSize(f) == static_cast<int64_t>(entry.size) &&
         FileGetTimes(f, &creation, &access, &write) && write == entry.lastWriteTime;
}

}  // namespace

void MakeFileInfo(FileInfo* info, uint16_t method, uint32_t dataSize, const SelectedFile& entry) {
  std::memset(info, 0, sizeof *info);
  info->attributes = entry.attributes;
  info->size = entry.size;
  info->creationTime = entry.creationTime;
  info->lastAccessTime = entry.lastAccessTime;
  info->lastWriteTime = entry.lastWriteTime;
  info->method = method;
  info->dataSize = dataSize;
}

int CopyEntryData(FileHandle f, uint32_t n, BackupRunRecord& run, SaveSet& s, uint32_t* missing) {
  const WriterContext w = WriterOf(run);
  CheckCodeReset();
  SaveStatText(kSaveStatActivity, msg(kMsgCopying));
  ScaledProgress(SaveStatProgress, 0, n);
  uint32_t absent = 0;
  uint32_t done = 0;
  while (n - done >= kCopyPieceSize) {
    absent += ReadPiece(f, kCopyPieceSize);
    CheckCodeUpdateBlock(CopyBuffer, kCopyPieceSize);
    if (SaveSetWrite(CopyBuffer, kCopyPieceSize, w, s) != kRunOk) {
      if (missing != nullptr) *missing = absent;
      return kRunFailed;
    }
    done += kCopyPieceSize;
    ScaledProgress(SaveStatProgress, done, n);
  }
  const uint32_t rest = n - done;
  if (rest != 0) {
    absent += ReadPiece(f, rest);
    CheckCodeUpdateBlock(CopyBuffer, rest);
    if (SaveSetWrite(CopyBuffer, rest, w, s) != kRunOk) {
      if (missing != nullptr) *missing = absent;
      return kRunFailed;
    }
  }
  if (missing != nullptr) *missing = absent;
  SaveStatText(kSaveStatActivity, "");
  SaveStatProgress(0, 0);
  return kRunOk;
}

namespace {

// The entry's data compressed into the temporary file, when that is
// allowed and makes them smaller. On 1 the data are in `packed`, rewound,
// and method and entry.storedSize say how they are stored; on 0 nothing was
// gained and the source is rewound; -2: the user stopped the backup.
int TryCompression(SelectedFile& entry, const BackupRunRecord& run, FileHandle source,
                   OwnedFile& packed, uint16_t* method) {
  const BackupJob& job = *run.job;
  if (!CompressionAllowed(entry, job) || FileSize(source) != static_cast<int64_t>(entry.size)) return 0;
  packed.Reset(OpenNamelessTempFile());
  if (!packed.IsOpen()) return 0;
  const bool speed = (job.flags & BJ_SPEED_PRIORITY) != 0;
  SaveStatText(kSaveStatActivity, msg(kMsgCompressing));
  const int64_t r =
      speed ? DictEncode(run.owner, source, entry.size, packed.get(), kEncodeProgressStep)
            : LzssEncode(run.owner, source, entry.size, packed.get(), kEncodeProgressStep);
  SaveStatText(kSaveStatActivity, "");
  if (r == -2) return -2;
  if (r < 0 || static_cast<uint32_t>(r) >= entry.size) {
    FileSeek(source, 0, FILE_BEGIN);
    packed.Close();
    return 0;
  }
  FileSeek(packed.get(), 0, FILE_BEGIN);
  *method = speed ? kMethodDict : kMethodLzss;
  entry.storedSize = static_cast<uint32_t>(r);
  const bool padded = speed ? DictSource.zeroFilled > 0 : LzssEncoder.paddedBytes > 0;
  if (padded) {
    LineWithName(kMsgSourceShrank, entry.path.c_str());
    CountShortfall(Shortfall::kIncomplete);
  }
  return 1;
}

// The archive bit of a source saved whole and unchanged; a failure is a
// line, never a failed entry.
void ClearArchiveBit(const SelectedFile& entry, FileHandle openSource) {
  if (IsOpenFile(openSource)) {
    if (FileClearArchiveIfUnchanged(openSource, entry.size, entry.lastWriteTime) < 0)
      InfoLine(msg(kMsgArchiveBitLocked));
    return;
  }
  const char* path = entry.path.c_str();
  const uint32_t a = GetFileAttributes(path);
  // A bit already clear needs no write (most files of a repeated full backup).
  if (a != kInvalidFileAttributes && (a & FILE_ATTRIBUTE_ARCHIVE) != 0 &&
      !SetFileAttributes(path, a & ~FILE_ATTRIBUTE_ARCHIVE)) {
    InfoLine(msg(kMsgArchiveBitLocked));
  }
}

// Head, data and check code of the entry; 1 or 2.
int WriteEntry(SelectedFile& entry, uint16_t method, FileHandle data, BackupRunRecord& run,
               SaveSet& s, uint32_t* missing) {
  const WriterContext w = WriterOf(run);
  const uint32_t dataSize = method == kMethodStored ? entry.size : entry.storedSize;
  FileInfo info;
  MakeFileInfo(&info, method, dataSize, entry);
  if (WriteFileBlock(entry.path.c_str(), info, w, s) != kRunOk) return kRunFailed;
  if (IndexListAutoGen && IndexListAppendHere(entry.path.c_str(), s, info) == nullptr) {
    msgbox(run.owner, msg(kMsgIndexIncomplete), kBoxTitle, MB_ICONEXCLAMATION);
    IndexListAutoGen = 0;
  }
  const int result = CopyEntryData(data, dataSize, run, s, missing);
  if (*missing != 0) {
    LineWithName(kMsgSourceShrank, entry.path.c_str());
    CountShortfall(Shortfall::kIncomplete);
  }
  if (result != kRunOk) return kRunFailed;
  const uint16_t code = CheckCodeValue();
  const uint8_t bytes[2] = {static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)};
  return SaveSetWrite(bytes, 2, w, s);
}

}  // namespace

int EncodeEntry(SelectedFile& entry, BackupRunRecord& run, SaveSet& s) {
  const BackupJob& job = *run.job;
  const char* path = entry.path.c_str();
  entry.storedSize = entry.size;

  // A name that became a link after it was listed is not followed: it is
  // passed over as the listing passes over links.
  OwnedFile source(FileOpen(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_NO_FOLLOW));
  if (!source.IsOpen() && LastError() == ELOOP) {
    LineWithName(kMsgFileLink, path);
    TallyEntryEnd(0, 0, 0, 0);
    return 1;
  }
  if (!source.IsOpen()) {
    if (job.flags & BJ_IGNORE_OPEN_ERRORS) {
      LineWithName(kMsgSourceOpenFailed, path);
      CountShortfall(Shortfall::kUnreadable);
      TallyEntryEnd(0, 0, 0, 0);
      return kRunOk;
    }
    char text[1024];
    std::snprintf(text, sizeof text, msg(kMsgFileOpenFailed), path);
    msgbox(run.owner, text, kBoxTitle, MB_ICONHAND);
    InfoLine(msg(kMsgRunStopped));
    return kRunFailed;
  }
  InfoLine(path);

  OwnedFile packed;
  uint16_t method = kMethodStored;
  // A file whose size changed since it was listed is stored, so that its
  // data always match the size its FileInfo announces.
  const int compressed = TryCompression(entry, run, source.get(), packed, &method);
  if (compressed == -2) {
    InfoLine(msg(kMsgRunStopped));
    return kRunFailed;
  }
  // A file that changed while it was read keeps its archive bit, so the
  // next differential backup takes it again. A compressed source is judged
  // and closed once it has been read; a stored one once its data are copied.
  bool unchanged = false;
  bool grew = false;
  if (compressed == 1) {
    unchanged = Unchanged(source.get(), entry);
    grew = FileSize(source.get()) > static_cast<int64_t>(entry.size);
    source.Close();
  }
  uint32_t missing = 0;
  const int result =
      WriteEntry(entry, method, compressed == 1 ? packed.get() : source.get(), run, s, &missing);
  if (compressed != 1) {
    unchanged = missing == 0;
    grew = source.IsOpen() && FileSize(source.get()) > static_cast<int64_t>(entry.size);
  }
  if (result == 1 && grew) {
    LineWithName(kMsgSourceGrew, path);
    CountShortfall(Shortfall::kIncomplete);
  }
  // Cleared only when the file still has the size and time it was listed
  // with; a stored source is still open and its bit is cleared through it.
  if (result == kRunOk && unchanged) ClearArchiveBit(entry, source.get());
  if (result != kRunOk) InfoLine(msg(kMsgRunStopped));
  if (result == kRunOk) {
    const int64_t stored = compressed == 1 ? entry.storedSize : entry.size;
    TallyEntryEnd(entry.size, stored, stored, entry.size);
  }
  return result;
}
