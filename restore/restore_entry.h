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

// kEntryRestored, kEntrySkipped or kEntryFailed. The computed check code
// goes to *checkCode. A stored name not valid in the code page, with a ".."
// component, whose destination would lie outside the restore path or is a
// volume of the save set read, is refused: a line names it, its data are
// skipped and the entry is skipped. The file is written as a new file
// beside its destination and renamed over it when complete; a failed entry
// leaves what stood there. lastWriteOnly: only the last-write time is set
// (an index restore knows no other).
int RestoreEntry(const char* storedName, const FileInfo& info, uint16_t* checkCode,
                 const SaveSetSource& src, RestoreRunRecord& run, bool lastWriteOnly);

struct QueuedEntry;
class RestorePipeline;

// RestoreEntry for a run whose entries are expanded by the pipeline's
// workers: the same destination, refusals, questions and walks, then the
// stored data read into *queued for the caller to queue (kEntryQueued).
// Any other outcome is final, its lines written after those of the
// entries queued before it.
constexpr int kEntryQueued = 3;
int QueueEntry(const char* storedName, const FileInfo& info, const SaveSetSource& src, RestoreRunRecord& run,
               bool lastWriteOnly, RestorePipeline& pipeline, std::unique_ptr<QueuedEntry>* queued);

// 1 restore, 0 do not restore; asks the questions the flags ask for.
// exists: something stands at the destination now (links not followed).
// *asked (when given): a question was put to the user.
int AskBeforeRestore(Window owner, const char* destination, uint32_t storedAttributes,
                     uint32_t flags, bool exists, bool* asked = nullptr);

// Copies dataSize stored bytes to the output buffer of out, with the check
// code. 1, or 2 on a short read, a failed write or a stop by the user.
int CopyStoredData(FileHandle out, uint32_t dataSize, const SaveSetSource& src);
// Reads and discards dataSize bytes. 1, or 2 on a short read or a stop.
int SkipEntryData(uint32_t dataSize, const SaveSetSource& src);
