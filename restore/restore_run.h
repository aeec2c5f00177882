// The restore runs. Each worker is the whole run on the calling thread:
// it writes its lines, asks its questions through the run services, sends
// UM_ENABLECOMMANDS and UM_RESTOREEND, and returns 1 when the run ended
// with message 2038, 2 when it ended with 2036. A host starts it on a
// thread of its own, or calls it directly (terminal, tests).
#pragma once
#include <cstdint>

#include "restore/restore_job.h"
#include "savesets/save_set.h"

// The whole save set, block by block (RestoreSaveSet).
int FullRestoreWorker(RestoreRunRecord* run);
// Only the entries of the index list whose selected is 1, in list order.
// With no selected entry it ends at once with 2036.
int IndexRestoreWorker(RestoreRunRecord* run);

// The block loop of a full restore: 1 when the end block was reached.
int RestoreEntries(const SaveSetSource& src, RestoreRunRecord& run);

// Privileges of a restore: true when both were obtained (then release them
// with ReleaseRestorePrivileges); a failure is shown with message 2115.
bool AcquireRestorePrivileges(Window owner);
void ReleaseRestorePrivileges();
// The end of a restore run: the result line and the end messages.
void EndRestoreRun(RestoreRunRecord& run, int result);

