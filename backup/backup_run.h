// The backup run: a selected-file list written as a save set (header,
// directory and file blocks, end block), new or appended to an existing
// one, cut into volumes as the media fill.
#pragma once
#include <cstdint>

#include "backup/backup_job.h"
#include "savesets/save_set.h"

// The thread body of a direct backup. Writes line 2044 and, after the
// names selection did not take, one line per entry; ends with line 2038,
// or with message 2027 on any failure (a failed flush or close of the last
// volume included); sends UM_BACKUPEND. Returns 1 when the save set was
// written completely, else 2. Runs on the calling thread.
int BackupWorker(BackupRunRecord* r);

// The same for one recipe of a procedure: no line 2044, 2038 or message
// 2027 (the procedure run writes those), no end message. 1 or 2.
int RecipeBackup(BackupRunRecord* r);

// The append scan on volume 1, just opened for writing: 1 with *end the
// position of the end block in the volume file now open (negative when it
// began in the previous volume), or 2 (damaged save set, stop, read or
// media failure). An empty volume 1 clears BJ_APPEND in flags and gives 0.
int FindSaveSetEnd(int64_t* end, Window owner, uint32_t& flags, const char* saveSetName,
                   SaveSet& s);
