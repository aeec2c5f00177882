/*
 * Reads try the current volume's handle first; when it gives out early, NextVolume asks OpenVolume
 * for the following number and the loop goes on with the new handle. The block readers build on
 * SaveSetRead, so a name or a file entry may straddle two volumes. Once a volume is not opened,
 * unopenedVolume in the shared SaveSet blocks further moves until it is cleared.
 */
#include "savesets/save_set_reader.h"

#include "savesets/media_volume.h"
#include "shell/run_result.h"

namespace {

// Opens the volume after the current one. The append scan (purpose 1)
// takes only a volume file that already exists, so a save set without an
// end block never makes it create empty volumes. Once a volume was not
// had, no other is asked for: the stream has ended. taken: bytes the read
// that ran out had already taken.
bool NextVolume(uint32_t purpose, const SaveSetSource& src, int32_t taken) {
  SaveSet& s = *src.saveSet;
  if (s.unopenedVolume != 0) return false;
  uint32_t noFlags = 0;
  uint32_t& flags = src.flags ? *src.flags : noFlags;
  const uint32_t next = s.volumeNumber + 1;
  if (OpenVolume(src.owner, s, flags, next, purpose, src.saveSetName,
                 purpose == kPurposeBackup) != kRunOk) {
    s.unopenedVolume = next;
    s.unopenedAtReadStart = taken == 0 ? 1 : 0;
    return false;
  }
  // The buffer was filled from the volume that ended, so it must start afresh before the new
  // handle is read.
  if (ReadBuffered) SrcReset();
  return true;
}

}  // namespace

int SaveSetByte(uint32_t purpose, const SaveSetSource& src) {
  for (;;) {
    // Fetched again on every round, because opening a volume can change the handle in the SaveSet.
    FileHandle f = src.saveSet->file;
    int b = ReadBuffered ? SrcByte(f) : FileReadByte(f);
    if (b != -1) return b;
    // The constant 1 keeps unopenedAtReadStart at 0 here, although no byte was taken.
    if (!NextVolume(purpose, src, 1)) return -1;
  }
}

int32_t SaveSetRead(uint32_t purpose, void* destination, int32_t n, const SaveSetSource& src) {
  if (n < 0) return -1;
  uint8_t* d = static_cast<uint8_t*>(destination);
  const int32_t wanted = n;
  int32_t total = 0;
  for (;;) {
    FileHandle f = src.saveSet->file;
    int32_t got = ReadBuffered ? SrcRead(f, d, n) : FileRead(f, d, static_cast<uint32_t>(n));
    if (got < 0) got = 0;
    total += got;
    if (total == wanted) return total;
    if (!NextVolume(purpose, src, total)) return -1;
    // For 10 bytes with 4 left in the volume, total becomes 4, then d moves on by 4 and n drops to
    // 6 for the next volume.
    d += got;
    n -= got;
  }
}

bool ReadStoredCode(uint32_t purpose, const SaveSetSource& src, uint16_t* code) {
  uint8_t b[2];
  if (SaveSetRead(purpose, b, 2, src) != 2) return false;
  *code = static_cast<uint16_t>(b[0] | (b[1] << 8));
  return true;
}

int SaveSetSkip(uint32_t purpose, int64_t n, const SaveSetSource& src) {
  if (n < 0) return kRunFailed;
  SaveSet& s = *src.saveSet;
  int64_t size = FileSize(s.file);
  int64_t pos = FileTell(s.file);
  if (size < 0 || pos < 0) return kRunFailed;
  int64_t left = size > pos ? size - pos : 0;
  // Skipping 100 with 30 left leaves n at 70 for the next volume, whose whole size then counts as
  // left. A skip that ends exactly at the end of a volume stays there and asks for no further one.
  while (left < n) {
    n -= left;
    if (!NextVolume(purpose, src, 1)) return kRunFailed;
    left = FileSize(s.file);
    if (left < 0) return kRunFailed;
  }
  return FileSeek(s.file, n, FILE_CURRENT) < 0 ? 2 : 1;
}

int ReadHeaderBlock(uint32_t purpose, const SaveSetSource& src) {
  uint8_t header[kHeaderBlockSize];
  if (SaveSetRead(purpose, header, kHeaderBlockSize, src) != kHeaderBlockSize) return kRunFailed;
  return header[1] == 0x02 ? 1 : 2;
}

int ReadBlockHead(uint32_t purpose, BlockHead* head, const SaveSetSource& src) {
  uint8_t raw[kBlockHeadSize];
  if (SaveSetRead(purpose, raw, kBlockHeadSize, src) != kBlockHeadSize) return kRunFailed;
  *head = DecodeBlockHead(raw);
  return kRunOk;
}

int ReadBlockName(uint32_t purpose, char* name, uint32_t nameLength, const SaveSetSource& src,
                  bool* damaged) {
  const uint32_t length = nameLength & 0xFFFF;
  if (damaged) *damaged = false;
  name[0] = '\0';
  if (!ValidNameLength(length)) {
    if (damaged) *damaged = true;
    return kRunFailed;
  }
  if (SaveSetRead(purpose, name, static_cast<int32_t>(length), src) != static_cast<int32_t>(length)) {
    name[0] = '\0';
    return kRunFailed;
  }
  if (name[length - 1] == '\0') return kRunOk;
  // Cutting off the last byte keeps name terminated even though the call fails.
  name[length - 1] = '\0';
  if (damaged) *damaged = true;
  return kRunFailed;
}

int ReadFileEntry(uint32_t purpose, FileInfo* info, char* name, uint32_t nameLength,
                  const SaveSetSource& src, bool* damaged) {
  // The name comes before the FileInfo in the stream, so a refused name leaves the FileInfo
  // unread.
  if (ReadBlockName(purpose, name, nameLength, src, damaged) != kRunOk) return kRunFailed;
  uint8_t raw[kFileInfoSize];
  if (SaveSetRead(purpose, raw, kFileInfoSize, src) != kFileInfoSize) return kRunFailed;
  *info = DecodeFileInfo(raw);
  return kRunOk;
}
