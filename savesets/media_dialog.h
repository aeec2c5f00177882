// The MEDIASET dialog's decisions, written once for every host. A host
// shows the dialog through a MediaDialogView and calls the three steps as
// the user acts; the answer travels in the SaveSet (status, and when
// accepted directory, remaining and fileName).
#pragma once
#include <cstdint>

#include "savesets/save_set.h"

constexpr int IDC_MEDIA_REQUEST = 730;    // static text: the request
constexpr int IDC_MEDIA_DIRECTORY = 731;  // edit field: the volume file's directory
constexpr int IDC_MEDIA_ICON = 732;
// Characters the user may type into the edit field.
constexpr int kMediaDirectoryLimit = 250;

// CheckMedium's results.
constexpr int kMediumUsable = 0;
constexpr int kMediumNotFound = 2;
constexpr int kMediumTooSmall = 8;
constexpr int kMediumBadDrive = 15;
constexpr int kMediumNotReady = 21;
// A volume to be written whose name is a symbolic link or not a regular file.
constexpr int kMediumNotRegular = 22;

// Volumes holding this many bytes or fewer are refused for a backup.
constexpr uint32_t kMinimumMediumBytes = 131072;

class MediaDialogView {
 public:
  virtual ~MediaDialogView() = default;
  // Owner of the message boxes and the wait note the dialog shows.
  virtual Window Handle() = 0;
  virtual void SetText(int id, const char* text) = 0;
  // The control's text, truncated to size - 1 bytes; returns its length.
  virtual uint32_t GetText(int id, char* out, uint32_t size) = 0;
  // The whole dialog, disabled while a message box is shown over it.
  virtual void Enable(bool enabled) = 0;
  virtual void FocusDirectory() = 0;
  virtual void Beep() = 0;
  // Centre on the desktop and bring to the foreground.
  virtual void Present() = 0;
};

// WM_INITDIALOG: 0 when the dialog is to be shown, 1 when the medium was
// accepted at once (s.status = 1) and the dialog ends without being seen.
int MediaDialogInit(MediaDialogView& dialog, SaveSet& s);
// Button 1: 1 when accepted (s.status = 1, end the dialog), 0 when the
// dialog stays open (an error message was shown).
int MediaDialogContinue(MediaDialogView& dialog, SaveSet& s);
// Button 2: s.status = 2; returns 2, the dialog's end code.
int MediaDialogCancel(MediaDialogView& dialog, SaveSet& s);

// 0 when the volume named by the edit field is usable, else 2, 8, 15 or
// 21. volumeName (260 bytes, may be null) receives the volume file name
// formed from the field.
int CheckMedium(MediaDialogView& dialog, SaveSet& s, char* volumeName = nullptr);
// 1 when the path's drive answers within 15 seconds (wait note 2130
// meanwhile), else 2.
int WaitForDrive(Window dialog, const char* path);
// The pause between drive probes; tests replace it (null: real sleep).
void SetDriveProbeSleepForTesting(void (*sleepMs)(uint32_t milliseconds));
