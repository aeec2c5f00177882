// Writing one file of the selected-file list into the save set as a file
// block: compressed when that is allowed and makes it smaller, else
// stored; the check code behind the data; an index entry when index lists
// are built automatically; the archive bit cleared. Files up to the
// in-memory limit are read once and compressed in memory
// (backup/packed_entry.h); larger ones are compressed into a temporary
// file.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "backup/backup_job.h"
#include "backup/packed_entry.h"
#include "backup/selected_file.h"
#include "compression/dict_state.h"
#include "compression/stat_dialog_run.h"
#include "compression/thread_budget_core.h"
#include "platform/file.h"
#include "savesets/file_info.h"
#include "savesets/save_set.h"
#include "savesets/save_set_writer.h"

constexpr uint32_t kCopyPieceSize = 65536;
constexpr int32_t kEncodeProgressStep = 32768;

// 1: go on with the next entry (also when an unopenable source is skipped
// under BJ_IGNORE_OPEN_ERRORS); 2: the run must stop (line 2036 written).
// Sets entry.storedSize to the data bytes the entry takes. A source that
// delivers fewer bytes than its listed size is padded with zero bytes and
// named in an information line; one that changed size since selection is
// stored, never compressed, so the entry always holds exactly its size.
// The archive bit is cleared only when the source still has the size and
// last-write time it was listed with once its data are read.
// The source is opened through `sources`; without it, beneath the source
// directory of the selected-file list.
int EncodeEntry(SelectedFile& entry, SourceCursor& sources, BackupRunRecord& run, SaveSet& s);
int EncodeEntry(SelectedFile& entry, BackupRunRecord& run, SaveSet& s);
// The file information of the entry head written last (on the run thread).
const FileInfo& LastEntryHead();

// The run thread's own packing of an entry: field 613 while the encoder
// runs, and its progress and stop questions as the file codecs report
// theirs (StatDialogRun of the backup).
class LivePackWatch : public PackWatch {
 public:
  explicit LivePackWatch(Window owner) : run_(StatDialog::kSave, owner) {}
  void Compressing(bool on) override;
  void Progress(int64_t done, int64_t total) override { run_.Progress(done, total); }
  bool Stop() override { return run_.Stop(); }

 private:
  StatDialogRun run_;
};

// What a source that could not be opened gives at its place in the run:
// line 2104 for a name that became a link, line 2034 under
// BJ_IGNORE_OPEN_ERRORS (both 1: the run goes on), else box 2037 and line
// 2036 (2).
int ReportUnopenedSource(const SelectedFile& entry, SourceOpening how, BackupRunRecord& run);

// Writes an entry packed in memory, after its path line: block head,
// index entry, data, check code; then the lines about its source, its
// archive bit (cleared for the identity the packing recorded) and its
// tally. 1, or 2 with line 2036 (also for a packing the user stopped).
int WritePackedEntry(SelectedFile& entry, const PackedEntry& packed, BackupRunRecord& run, SaveSet& s);

// What decides an entry's archive bit and its lines once its data are
// read: the source's status then, and whether it still had its listed
// size and last-write time.
struct SourceVerdict {
  bool unchanged = false;
  bool grew = false;
  int readError = 0;
  FileStatus status{};
  std::string hostPath;
};

// A file above the in-memory limit compressed into a temporary file of its
// own, away from the save set: by the run thread, or by a worker of the
// entry pipeline (nothing here calls a run service; what the encoder
// reports goes to the watch).
struct SpooledEntry {
  // 1: the data are in `packed`, rewound, and method and storedSize say
  // how; 0: compression is not allowed or gained nothing, the source is
  // stored from its start; -2: the encoding was stopped.
  int compressed = 0;
  uint16_t method = 0;
  uint32_t storedSize = 0;
  OwnedFile packed;
  bool padded = false;  // zero bytes stood in for source bytes
  int readError = 0;    // the error a read of the source met, or 0
  // A compressed source is judged, and closed, once it has been read.
  SourceVerdict verdict;
};

// What a spooled encoding runs on. LZSS cuts the source into chunks for
// `threads` encoder threads that share `budget` (1: the calling thread
// alone); the dictionary codec runs on the calling thread, with `dict`
// (nullptr: the run thread's own state and dialogs, for `owner`). `stop`
// set ends the encoding early, as the watch's Stop does.
struct SpoolThreads {
  int threads = 1;
  ThreadBudget* budget = nullptr;
  const std::atomic<bool>* stop = nullptr;
  DictState* dict = nullptr;
  Window owner = nullptr;
};

// Compresses the open source's data into a temporary file when the job
// allows it and it makes them smaller (a source whose size changed since
// it was listed is stored); the source stays open for a stored entry.
void SpoolEntry(const SelectedFile& entry, const BackupJob& job, OwnedFile& source, const SpoolThreads& how,
                PackWatch& watch, SpooledEntry* out);

// Writes a spooled entry after its path line: the line of its padding,
// block head, index entry, data (from the temporary file or the source),
// check code; then the lines about its source, its archive bit and its
// tally. 1, or 2 with line 2036 (also for an encoding that was stopped).
int WriteSpooledEntry(SelectedFile& entry, SpooledEntry& spooled, OwnedFile& source, BackupRunRecord& run,
                      SaveSet& s);

// Copies n bytes from the file's current position into the save set in
// pieces of 65,536 bytes, with the check code over them: 1 or 2. Bytes the
// file does not deliver are written as zeros and counted in *missing.
int CopyEntryData(FileHandle f, uint32_t n, BackupRunRecord& run, SaveSet& s,
                  uint32_t* missing = nullptr);

// Attributes, size and the three times from the entry; method and data
// size as given. The one place a backup builds a FileInfo: the file block
// and the index entry both take it.
void MakeFileInfo(FileInfo* info, uint16_t method, uint32_t dataSize, const SelectedFile& entry);

// What the save-set writer needs of a backup run: its owner, and the job's
// flags and save-set name for the next volume.
inline WriterContext WriterOf(BackupRunRecord& run) {
  return WriterContext{run.owner, &run.job->flags, run.job->saveSetName};
}
