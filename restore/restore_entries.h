// The block loop of a full restore.
#pragma once
#include "restore/restore_job.h"
#include "savesets/save_set.h"

// Every block of the save set from the current one on: 1 when the end
// block was reached.
int RestoreEntries(const SaveSetSource& src, RestoreRunRecord& run);
