#include "backup/entry_encoding.h"

#include <cstdio>
#include <cstring>

#include "backup/exclusion_rules.h"
#include "compression/check_code.h"
#include "compression/dict.h"
#include "compression/lzss.h"
#include "inspect/index_list.h"
#include "platform/attributes.h"
#include "savesets/save_set_writer.h"
#include "settings/settings.h"
#include "shell/message_table.h"
#include "shell/run_services.h"
#include "shell/run_tally.h"
#include "shell/scaled_progress.h"

namespace {

// Every piece of entry data passes through this buffer on its way into the
// save set.
uint8_t CopyBuffer[kCopyPieceSize];

constexpr int kFieldActivity = 613;

// The temporary file of one entry: created only when compression is tried,
// deleted when the entry is done, whichever way it ends.
class TempFile {
 public:
  TempFile() { name_[0] = '\0'; }
  ~TempFile() {
    if (created_) FileDelete(name_);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool Create() {
    char directory[kMaxPath];
    if (GetTempPath(kMaxPath, directory) == 0) std::strcpy(directory, ".");
    created_ = GetTempFileName(directory, "TLBX", 0, name_) != 0;
    return created_;
  }
  const char* name() const { return name_; }

 private:
  char name_[kMaxPath];
  bool created_ = false;
};

void LineWithName(int message, const char* path) {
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
  CheckCodeReset();
  SaveStatText(kFieldActivity, msg(62));
  ScaledProgress(SaveStatProgress, 0, n);
  uint32_t absent = 0;
  uint32_t done = 0;
  while (n - done >= kCopyPieceSize) {
    absent += ReadPiece(f, kCopyPieceSize);
    CheckCodeUpdateBlock(CopyBuffer, kCopyPieceSize);
    if (SaveSetWrite(CopyBuffer, kCopyPieceSize, run, s) != 1) {
      if (missing != nullptr) *missing = absent;
      return 2;
    }
    done += kCopyPieceSize;
    ScaledProgress(SaveStatProgress, done, n);
  }
  const uint32_t rest = n - done;
  if (rest != 0) {
    absent += ReadPiece(f, rest);
    CheckCodeUpdateBlock(CopyBuffer, rest);
    if (SaveSetWrite(CopyBuffer, rest, run, s) != 1) {
      if (missing != nullptr) *missing = absent;
      return 2;
    }
  }
  if (missing != nullptr) *missing = absent;
  SaveStatText(kFieldActivity, "");
  SaveStatProgress(0, 0);
  return 1;
}

int EncodeEntry(SelectedFile& entry, BackupRunRecord& run, SaveSet& s) {
  const BackupJob& job = *run.job;
  const char* path = entry.path.c_str();
  uint16_t method = kMethodStored;
  int result = 1;
  entry.storedSize = entry.size;

  FileHandle source = FileOpen(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN);
  if (!IsOpenFile(source)) {
    if (job.flags & BJ_IGNORE_OPEN_ERRORS) {
      LineWithName(34, path);
      CountShortfall(Shortfall::kUnreadable);
      TallyEntryEnd(0, 0);
      return 1;
    }
    char text[1024];
    std::snprintf(text, sizeof text, msg(37), path);
    msgbox(run.owner, text, kBoxTitle, MB_ICONHAND);
    InfoLine(msg(36));
    return 2;
  }
  InfoLine(path);

  FileHandle data = source;
  TempFile temp;
  // A file that changed while it was read keeps its archive bit, so the
  // next differential backup takes it again.
  bool unchanged = false;
  // A file whose size changed since it was listed is stored, so that its
  // data always match the size its FileInfo announces.
  if (CompressionAllowed(entry, job) && FileSize(source) == static_cast<int64_t>(entry.size) &&
      temp.Create()) {
    FileHandle packed = FileOpen(temp.name(), GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN);
    if (IsOpenFile(packed)) {
      const bool speed = (job.flags & BJ_SPEED_PRIORITY) != 0;
      SaveStatText(kFieldActivity, msg(63));
      int64_t r = speed ? DictEncode(run.owner, source, entry.size, packed, kEncodeProgressStep)
                        : LzssEncode(run.owner, source, entry.size, packed, kEncodeProgressStep);
      SaveStatText(kFieldActivity, "");
      if (r >= 0 && static_cast<uint32_t>(r) < entry.size) {
        unchanged = Unchanged(source, entry);
        FileClose(source);
        FileSeek(packed, 0, FILE_BEGIN);
        data = packed;
        method = speed ? kMethodDict : kMethodLzss;
        entry.storedSize = static_cast<uint32_t>(r);
        const bool padded = speed ? DictSource.zeroFilled > 0 : LzssEncoder.paddedBytes > 0;
        if (padded) {
          LineWithName(kMsgSourceShrank, path);
          CountShortfall(Shortfall::kIncomplete);
        }
      } else if (r == -2) {
        FileClose(packed);
        FileClose(source);
        InfoLine(msg(36));
        return 2;
      } else {
        FileSeek(source, 0, FILE_BEGIN);
        FileClose(packed);
      }
    }
  }

  const uint32_t dataSize = method == kMethodStored ? entry.size : entry.storedSize;
  result = WriteFileBlock(method, dataSize, entry, run, s);
  if (result == 1 && IndexListAutoGen) {
    const int64_t position = FileTell(s.file);
    FileInfo info;
    MakeFileInfo(&info, method, dataSize, entry);
    if (IndexListAppend(path, s.volumeNumber, static_cast<uint32_t>(position < 0 ? 0 : position),
                        info) == nullptr) {
      msgbox(run.owner, msg(96), kBoxTitle, MB_ICONEXCLAMATION);
      IndexListAutoGen = 0;
    }
  }
  if (result == 1) {
    uint32_t missing = 0;
    result = CopyEntryData(data, dataSize, run, s, &missing);
    if (missing != 0) {
      LineWithName(kMsgSourceShrank, path);
      CountShortfall(Shortfall::kIncomplete);
    }
    // A stored source is still open: its bit is cleared through it below.
    if (data == source) unchanged = missing == 0;
  }
  if (result == 1) {
    const uint16_t code = CheckCodeValue();
    const uint8_t bytes[2] = {static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)};
    result = SaveSetWrite(bytes, 2, run, s);
    if (result == 1 && unchanged && data == source) {
      // Cleared only when the file still has the size and time it was
      // listed with; a file changed meanwhile keeps its bit.
      if (FileClearArchiveIfUnchanged(source, entry.size, entry.lastWriteTime) < 0) InfoLine(msg(61));
    } else if (result == 1 && unchanged) {
      const uint32_t a = GetFileAttributes(path);
      // A bit already clear needs no write (most files of a repeated full backup).
      if (a != kInvalidFileAttributes && (a & FILE_ATTRIBUTE_ARCHIVE) != 0 &&
          !SetFileAttributes(path, a & ~FILE_ATTRIBUTE_ARCHIVE)) {
        InfoLine(msg(61));
      }
    }
  }
  FileClose(data);
  if (result != 1) InfoLine(msg(36));
  if (result == 1) TallyEntryEnd(entry.size, dataSize);
  return result;
}
