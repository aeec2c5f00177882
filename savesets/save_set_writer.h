// Writing the block stream of a save set, cut into volumes whenever the
// remaining capacity is used up. Every writer returns 1, or 2 on failure
// or a stop by the user (it has shown its message then).
#pragma once
#include <cstdint>

#include "backup/backup_job.h"
#include "backup/selected_file.h"
#include "savesets/save_set.h"

int SaveSetWrite(const void* data, uint32_t n, BackupRunRecord& run, SaveSet& s);
// Straight to the open volume: no stop check, no volume change, and no
// message (the backup run shows its own).
int WriteHeaderBlock(uint32_t value, SaveSet& s);
int WriteDirBlock(const char* path, BackupRunRecord& run, SaveSet& s);
int WriteFileBlock(uint16_t method, uint32_t dataSize, const SelectedFile& entry,
                   BackupRunRecord& run, SaveSet& s);
int WriteEndBlock(BackupRunRecord& run, SaveSet& s);
