// One file entry of a restore: its destination, the confirmations, the
// copy or decoding of its data and the destination's times and attributes.
// Every function reads the save set through src (purpose 2).
#pragma once
#include <cstdint>
#include <memory>

#include "platform/file.h"
#include "restore/restore_job.h"
#include "savesets/file_info.h"
#include "savesets/save_set.h"

// Which of the stored times a restored file gets: all of them, or only the
// last-write time (an index restore knows no other).
enum class RestoredTimes { kAll, kLastWriteOnly };

// kEntryRestored, kEntrySkipped or kEntryFailed. The computed check code
// goes to *checkCode. A stored name not valid in the code page, with a ".."
// component, whose destination would lie outside the restore path or is a
// volume of the save set read, is refused: a line names it, its data are
// skipped and the entry is skipped. The file is written as a new file
// beside its destination and renamed over it when complete; a failed entry
// leaves what stood there; the file gets the times `times` says.
int RestoreEntry(const char* storedName, const FileInfo& info, uint16_t* checkCode,
                 const SaveSetSource& src, RestoreRunRecord& run, RestoredTimes times);

struct QueuedEntry;
class RestorePipeline;
struct LzssDecoderState;
struct DictState;

// RestoreEntry for a run whose entries are expanded by the pipeline's
// workers: the same destination, refusals, questions and walks, then the
// stored data read into *queued for the caller to queue (kEntryQueued).
// Any other outcome is final, its lines written after those of the
// entries queued before it.
constexpr int kEntryQueued = 3;
int QueueEntry(const char* storedName, const FileInfo& info, const SaveSetSource& src, RestoreRunRecord& run,
               RestoredTimes times, RestorePipeline& pipeline, std::unique_ptr<QueuedEntry>* queued);

// Both halves of a queued entry. A worker: expands compressed data with
// its own coder states and computes the check code; with writeAhead, it
// then writes the new file unnamed (times, mode and extended attribute
// set), which nobody sees before the run thread names it. The run thread:
// writes the new file unless it was written ahead, records it in the
// archive state, gives it its name (or writes the line of what failed)
// and returns the entry's outcome.
void ExpandQueuedEntry(QueuedEntry& e, LzssDecoderState& lzss, DictState& dict, bool writeAhead);
int CommitQueuedEntry(QueuedEntry& e);
