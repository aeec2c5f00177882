// The view and test runs over a save set (InspectSaveSet). Each worker is
// the whole run on the calling thread: it writes its lines, asks its
// questions through the run services, sends UM_ENABLECOMMANDS and
// UM_INSPECTEND, and returns 1 when the run ended with message 2038, 2
// when it ended with 2036. A host starts it on a thread of its own, or
// calls it directly (terminal, tests).
#pragma once
#include <cstdint>

#include "inspect/view_test_job.h"
#include "savesets/file_info.h"
#include "savesets/save_set.h"

int ViewWorker(ViewTestRunRecord* run);
int TestWorker(ViewTestRunRecord* run);

// The block loops: 1 when the end block was reached, else 2.
int ViewEntries(const SaveSetSource& src);
// Check-code mismatches do not change the result; each is counted in
// run.mismatches.
int TestEntries(const SaveSetSource& src, ViewTestRunRecord& run);
// Reads n data bytes with the check code; 1 with *code set, or 2 when the
// data cannot be read or the user stopped.
int TestEntryData(uint32_t n, uint16_t* code, const SaveSetSource& src);
// The two lines of a file entry in the view.
void ListEntry(const char* name, const FileInfo& info, uint16_t storedCode);
