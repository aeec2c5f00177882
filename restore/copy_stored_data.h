// An entry's stored bytes read from the save set: copied into a file, or
// passed over. Both read through src (purpose 2).
#pragma once
#include <cstdint>

#include "platform/file.h"
#include "savesets/save_set.h"

// Copies dataSize stored bytes to the output buffer of out, with the check
// code. 1, or 2 on a short read, a failed write or a stop by the user.
int CopyStoredData(FileHandle out, uint32_t dataSize, const SaveSetSource& src);
// Reads and discards dataSize bytes. 1, or 2 on a short read or a stop.
int SkipEntryData(uint32_t dataSize, const SaveSetSource& src);
