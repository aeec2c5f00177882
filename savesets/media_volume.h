// Opening volume files and asking for media. The decisions (CheckMedium,
// the wait for a drive, the messages) are here; a host only shows the
// request and reports what the user typed (media_dialog.h).
#pragma once
#include <cstdint>

#include "savesets/save_set.h"

// Process-wide: the directory the user last confirmed.
extern char LastMediaDir[kMaxPath];

// 1 when volume k is open, 2 when cancelled or not opened. existingOnly:
// the volume file must already exist and is never created (the append
// scan's following volumes); the request is repeated until it does or the
// user cancels.
uint32_t OpenVolume(Window owner, SaveSet& s, uint32_t& flags, uint32_t k, uint32_t purpose,
                    const char* name, bool existingOnly = false);
void ResetMediaState();
// Volume file name "%s%s.%03d" into out (260 bytes); false when it does not fit.
bool FormVolumeName(const char* directory, const char* baseName, uint32_t k, char* out);
// Non-zero when the drive of the path (its root "%c:\") answers.
int IsDriveReady(const char* path);
uint32_t DriveFreeBytes(const char* path);
void EjectMedium(const char* directory);
