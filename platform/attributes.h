// Win32 attribute bits on Linux: read-only is the owner write bit; hidden
// and system live in the user.tallybox extended attribute; the archive bit
// is set unless the per-user archive state file records the file (device,
// inode) with its current mtime and size, which is what clearing it writes.
#pragma once
#include <cstdint>

#include "platform/types.h"

// kInvalidFileAttributes when the name does not exist.
uint32_t GetFileAttributes(const char* name);
// Sets read-only, hidden, system and archive as given; false on failure.
// Hidden and system are dropped silently where extended attributes are
// not supported.
bool SetFileAttributes(const char* name, uint32_t attributes);

// The archive state file's location is the settings folder; tests may
// point it elsewhere by changing TALLYBOX_HOME before the first use.
// Forget what was loaded so the next call reads the file again.
void ResetArchiveStateCache();
// Archive bit changes are written in batches; a run writes what is still
// pending at its end (the process's end does, too). False when they could
// not be written: those files then keep counting as changed.
bool FlushArchiveState();

// Tests: behave as on a file system without extended attributes (hidden
// and system are then never reported, and setting them is dropped).
void SetExtendedAttributesForTesting(bool enabled);
