// The restore of the entries an index list selects (see restore_run.h for
// what a restore run does for its host).
#pragma once
#include "restore/restore_job.h"

// Only the entries of the index list whose selected is 1, in list order.
// With no selected entry it ends at once with 2036.
int IndexRestoreWorker(RestoreRunRecord* run);
