/*
 * Decides whether the directory in a media dialog leads to a usable volume file, and drives the
 * dialog through its view. Init fills the controls and may accept the medium at once, Continue
 * checks again on each press, and Cancel gives up. Init and Continue both rely on CheckMedium,
 * which reads the field back from the view and, on success, writes the names to the SaveSet and
 * the directory to LastMediaDir as well.
 */
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/code_page.h"
#include "platform/file.h"
#include "savesets/media_dialog.h"
#include "savesets/media_settings.h"
#include "savesets/media_volume.h"
#include "shell/message_ids.h"

namespace {

void (*probeSleep)(uint32_t) = nullptr;

void SleepBetweenProbes(uint32_t milliseconds) {
  if (probeSleep) {
    probeSleep(milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

MessageId MessageForResult(int r) {
  switch (r) {
    case kMediumNotFound: return kMsgSaveSetNotFound;
    case kMediumTooSmall: return kMsgMediaFull;
    case kMediumNotReady: return kMsgMediaNotReady;
    default: return kMsgWrongDrive;
  }
}

void ShowError(MediaDialogView& dialog, int r, const char* volumeName) {
  char text[1024];
  if (r == kMediumNotRegular)
    std::snprintf(text, sizeof text, msg(kMsgVolumeNotRegular), volumeName);
  else
    std::snprintf(text, sizeof text, "%s", msg(MessageForResult(r)));
  dialog.Enable(false);
  msgbox(dialog.Handle(), text, kBoxTitle, MB_ICONEXCLAMATION);
  dialog.Enable(true);
}

// A backup writes only a regular file of its own: a link at the name, or
// a directory, FIFO or device, would make it write somewhere else.
bool WritableVolumeName(const char* name) {
  if (NameKindOf(name) == NameKind::kSymbolicLink) return false;
  return !FileExists(name) || FileSizeByName(name) >= 0;
}

void CopyText(char* out, const char* text) { std::snprintf(out, kMaxPath, "%s", text); }

}  // namespace

// The order of the checks matters: volumeName is filled before the drive is probed, so a caller
// told kMediumNotReady has a path to wait on, and it stays empty when no name could be formed.
int CheckMedium(MediaDialogView& dialog, SaveSet& s, char* volumeName) {
  char field[kMaxPath];
  char v[kMaxPath];
  if (volumeName) volumeName[0] = '\0';
  field[0] = '\0';
  dialog.GetText(IDC_MEDIA_DIRECTORY, field, kMaxPath);
  field[kMaxPath - 1] = '\0';
  if (!field[0]) return kMediumBadDrive;
  std::string d = field;
  if (!EndsWithBackslash(field)) d += '\\';
  // A name that does not fit the 260-byte fields cannot be opened: it is
  // refused like a drive that is not valid.
  if (d.size() >= static_cast<size_t>(kMaxPath) ||
      !FormVolumeName(d.c_str(), s.baseName, s.volumeNumber, v))
    return kMediumBadDrive;
  if (volumeName) CopyText(volumeName, v);
  if (!std::isalpha(static_cast<unsigned char>(v[0])) || v[1] != ':') return kMediumBadDrive;
  if (!IsDriveReady(v)) return kMediumNotReady;
  // A reader needs a volume that is there, and so does a backup's append scan; only a backup's new
  // volume may be missing.
  const bool mustExist = s.purpose != kPurposeBackup || s.existingOnly;
  if (mustExist && (!FileExists(v) || IsDirectory(v))) return kMediumNotFound;
  if (s.purpose == kPurposeBackup && !WritableVolumeName(v)) return kMediumNotRegular;
  int64_t existing = FileSizeByName(v);
  if (existing < 0) existing = 0;
  // The existing file's own bytes count as room. The sum is formed in 64 bits and capped, so
  // 3,000,000,000 + 2,000,000,000 gives 4,294,967,295.
  uint64_t remaining = static_cast<uint64_t>(existing) + DriveFreeBytes(v);
  s.remaining = remaining > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(remaining);
  if (s.purpose == kPurposeBackup && s.remaining <= kMinimumMediumBytes) return kMediumTooSmall;
  // Directory and file name change only here, after the last check, so a refused medium leaves the
  // previous ones in place.
  CopyText(s.directory, d.c_str());
  CopyText(LastMediaDir, d.c_str());
  CopyText(s.fileName, v);
  return kMediumUsable;
}

int WaitForDrive(Window dialog, const char* path) {
  if (IsDriveReady(path)) return 1;
  waiton(dialog, msg(kMsgWaitingForMedia));
  int result = 2;
  for (int probe = 0; probe < 15; ++probe) {
    SleepBetweenProbes(1000);
    if (IsDriveReady(path)) {
      result = 1;
      break;
    }
  }
  waitoff();
  return result;
}

void SetDriveProbeSleepForTesting(void (*sleepMs)(uint32_t)) { probeSleep = sleepMs; }

int MediaDialogInit(MediaDialogView& dialog, SaveSet& s) {
  char request[1024];
  std::snprintf(request, sizeof request, msg(kMsgInsertMedia), static_cast<int>(s.volumeNumber));
  dialog.SetText(IDC_MEDIA_REQUEST, request);
  dialog.SetText(IDC_MEDIA_DIRECTORY, LastMediaDir[0] ? LastMediaDir : s.directory);
  // Only a backup without noWaitFirst goes straight to the dialog; the others first try the
  // directory just set.
  if (s.noWaitFirst == 1 || s.purpose != kPurposeBackup) {
    char v[kMaxPath];
    int r = CheckMedium(dialog, s, v);
    if (r == kMediumUsable) {
      s.status = 1;
      return 1;
    }
    // A missing volume or a drive that is not ready is no error yet: the request itself asks for
    // it.
    if (r != kMediumNotFound && r != kMediumNotReady) ShowError(dialog, r, v);
    return 0;
  }
  if (BeepOnMediaExchange) dialog.Beep();
  dialog.Present();
  return 0;
}

int MediaDialogContinue(MediaDialogView& dialog, SaveSet& s) {
  for (;;) {
    char v[kMaxPath];
    int r = CheckMedium(dialog, s, v);
    if (r == kMediumUsable) {
      s.status = 1;
      return 1;
    }
    // A drive that answers in time is checked again from the start, since the volume may still be
    // missing or too small on it.
    if (r == kMediumNotReady && WaitForDrive(dialog.Handle(), v) == 1) continue;
    ShowError(dialog, r, v);
    dialog.FocusDirectory();
    return 0;
  }
}

int MediaDialogCancel(MediaDialogView& dialog, SaveSet& s) {
  s.status = 2;
  return 2;
}
