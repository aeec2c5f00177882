// A run's hold on the save set it writes or reads, so that two runs never
// use one save set at once: a backup holds it alone, readers (restore,
// view, test, index creation) together.
#pragma once
#include "platform/save_set_lock.h"
#include "savesets/save_set.h"
#include "shell/run_services.h"

// True when the run may go on: the set is held, or no lock file can be had
// at all (the run then goes on unguarded). False after box 2105 naming the
// set, which another run uses; the caller then ends the run as failed,
// without advice to delete the set. s is left with no volume open and no
// volume reported as missing.
bool HoldSaveSetForRun(SaveSetLock& lock, Window owner, SaveSet& s, const char* saveSetName, SaveSetUse use);
