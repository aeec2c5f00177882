// Building the index list from a save set (InspectSaveSet, purpose 16).
// The worker is the whole run on the calling thread: it sends
// UM_ENABLECOMMANDS and UM_INSPECTEND, then shows message 2068 and returns
// 1, or shows message 2080 and returns 2. A host starts it on a thread of
// its own, or calls it directly (terminal, tests). It does not clear the
// list first: the Create command does (see index_list_commands.h).
#pragma once

#include "inspect/view_test_job.h"
#include "savesets/save_set.h"

int CreateIndexWorker(ViewTestRunRecord* run);

// The walk: 1 at the end block, else 2 (its messages shown).
int CreateIndexEntries(const SaveSetSource& src);
