#include "savesets/media_volume.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/path.h"
#include "savesets/media_request.h"
#include "savesets/media_settings.h"
#include "shell/message_ids.h"

char LastMediaDir[kMaxPath];

namespace {

void CopyText(char* out, const char* text) {
  std::snprintf(out, kMaxPath, "%s", text);
}

// The old volume is flushed and closed; for a backup a failure there is a
// failed write of that volume.
bool CloseVolume(Window owner, SaveSet& s) {
  const bool writing = s.purpose == kPurposeBackup;
  waiton(owner, msg(kMsgWritingCache));
  int flushed = FileFlush(s.file);
  int closed = FileClose(s.file);
  s.file = kInvalidFile;
  waitoff();
  if (writing && (flushed != 0 || closed != 0)) {
    msgbox(owner, msg(kMsgDataWriteFailed), kBoxTitle, MB_ICONHAND);
    return false;
  }
  if (MediaEjectOnMediaChange) EjectMedium(s.directory);
  return true;
}

// Drive and directory (with the trailing backslash) and the file name of
// the full save-set name; false when it cannot be expanded.
bool SplitSaveSetName(const char* name, SaveSet& s) {
  char full[kMaxPath];
  uint32_t length = GetFullPathName(name, kMaxPath, full, nullptr);
  if (length == 0 || length >= static_cast<uint32_t>(kMaxPath)) return false;
  const char* slash = FindLastChar(full, '\\');
  if (!slash) return false;
  const size_t dirLength = static_cast<size_t>(slash - full) + 1;
  std::memcpy(s.directory, full, dirLength);
  s.directory[dirLength] = '\0';
  CopyText(s.baseName, slash + 1);
  return true;
}

}  // namespace

uint32_t OpenVolume(Window owner, SaveSet& s, uint32_t& flags, uint32_t k, uint32_t purpose,
                    const char* name, bool existingOnly) {
  if (IsOpenFile(s.file) && !CloseVolume(owner, s)) {
    s.status = 2;
    return s.status;
  }
  s.file = kInvalidFile;
  s.volumeNumber = k;
  s.purpose = purpose;
  s.remaining = 0;
  s.existingOnly = existingOnly ? 1 : 0;
  s.unopenedVolume = 0;
  s.unopenedAtReadStart = 0;
  if (flags & 0x01000000) {
    s.noWaitFirst = 1;
    flags &= ~uint32_t{0x01000000};
  } else {
    s.noWaitFirst = 0;
  }
  if (!SplitSaveSetName(name, s)) {
    s.status = 2;
    return s.status;
  }
  SendMediaRequest(owner, s);
  if (s.status == 1) {
    const bool writing = purpose == kPurposeBackup;
    // Reading never creates a volume file; only a backup's new volumes are.
    const uint32_t disposition = writing && !existingOnly ? OPEN_ALWAYS : OPEN_EXISTING;
    // A backup writes its blocks in small pieces: the handle gathers them.
    // It never writes through a link, and a new volume is the user's alone.
    s.file = FileOpen(s.fileName, GENERIC_READ | (writing ? GENERIC_WRITE : 0), 0, disposition,
                      FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_ARCHIVE |
                          (writing ? FILE_FLAG_WRITE_BEHIND | FILE_FLAG_NO_FOLLOW | FILE_FLAG_OWNER_ONLY : 0));
    if (!IsOpenFile(s.file)) {
      s.file = kInvalidFile;
      s.status = 2;
    }
  }
  return s.status;
}

void ResetMediaState() { LastMediaDir[0] = '\0'; }

bool FormVolumeName(const char* directory, const char* baseName, uint32_t k, char* out) {
  int length = std::snprintf(out, kMaxPath, "%s%s.%03u", directory, baseName, k);
  if (length < 0 || length >= kMaxPath) {
    out[0] = '\0';
    return false;
  }
  return true;
}

int IsDriveReady(const char* path) {
  if (!path || !path[0]) return 0;
  char root[4] = {path[0], ':', '\\', '\0'};
  return DriveReady(root) ? 1 : 0;
}

uint32_t DriveFreeBytes(const char* path) { return FreeBytesFor(path); }

void EjectMedium(const char* directory) {
  if (!directory || !std::isalpha(static_cast<unsigned char>(directory[0]))) return;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(directory[0])));
  char root[4] = {letter, ':', '\\', '\0'};
  const uint32_t type = GetDriveType(root);
  if (type == DRIVE_REMOVABLE || type == DRIVE_CDROM) EjectDrive(letter);
}
