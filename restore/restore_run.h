// The restore runs. Each worker is the whole run on the calling thread:
// it writes its lines, asks its questions through the run services, sends
// UM_ENABLECOMMANDS and UM_RESTOREEND, and returns 1 when the run ended
// with message 2038, 2 when it ended with 2036. A host starts it on a
// thread of its own, or calls it directly (terminal, tests).
#pragma once
#include <cstdint>

#include "restore/restore_job.h"

// The whole save set, block by block (RestoreSaveSet). The run of the
// entries of an index list is IndexRestoreWorker (index_restore_worker.h).
int FullRestoreWorker(RestoreRunRecord* run);

// The end of a restore run, of either kind: the result line and the end
// messages.
void EndRestoreRun(RestoreRunRecord& run, int result);

