// The small files of a backup read and compressed ahead of the run thread
// on a pool of threads, within a bounded window, and handed to the run
// thread in list order. The workers call no run service: what the
// encoder reported is recorded and replayed by the run thread, which
// writes every entry exactly as a run on one thread does (same bytes,
// lines, fields, progress, questions and volume changes, in the same
// order). Directories and files above the in-memory limit are left to the
// run thread, except larger files that are compressed, which the workers
// pack in memory too (see Prepared).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "backup/backup_job.h"
#include "backup/packed_entry.h"
#include "backup/selected_file.h"
#include "savesets/save_set.h"

// At most this many bytes of entries read or packed and not yet written.
constexpr size_t kPipelineMemory = 256u << 20;
// At most this many entries between the run thread and the furthest worker.
constexpr size_t kPipelineEntries = 8192;
// Files above the in-memory limit that are compressed are packed by the
// workers too, up to these multiples of the limit: the dictionary codec's
// (within a quarter of the window) and LZSS's.
constexpr uint64_t kPipelineDictFactor = 64;
constexpr uint64_t kPipelineLzssFactor = 8;

class EntryPipeline {
 public:
  // Starts `workers` threads over entries [0, count) of the selected-file
  // list, for the job.
  EntryPipeline(const BackupJob& job, int32_t count, int workers, size_t memory = kPipelineMemory);
  // Ends and joins every worker (promptly: they poll the stop flag).
  ~EntryPipeline();
  EntryPipeline(const EntryPipeline&) = delete;
  EntryPipeline& operator=(const EntryPipeline&) = delete;

  // Whether the workers prepare the entry (else the run thread encodes it).
  bool Prepared(const SelectedFile& entry) const;

  // EncodeEntry for entry i, a file, on the run thread: 1 or 2.
  int Encode(int32_t i, SelectedFile& entry, BackupRunRecord& run, SaveSet& s);

  // Tells every worker to end.
  void Stop();

  // The most bytes the window held at once (tests).
  size_t PeakMemory() const {
    std::lock_guard<std::mutex> lock(mu_);
    return peak_;
  }

 private:
  struct Slot;
  void Work();
  void Pack(int32_t i, Slot& slot, const EncoderStates& states, SourceCursor& sources);
  // Waits until slot i has reached stage; with `ask`, the stop question
  // is asked meanwhile: false when it was answered Yes.
  bool WaitFor(int32_t i, int stage, bool ask, Window owner);
  void Release(int32_t i);
  // With the lock held.
  void WakeWaitingWorkers();

  const BackupJob& job_;
  const int32_t count_;
  // The tree the sources lie in; each worker opens them through a cursor
  // of its own, the run thread through runSources_.
  const std::shared_ptr<const SourceTree> sources_;
  SourceCursor runSources_;
  const size_t memory_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mu_;
  std::condition_variable admitted_;  // room in the window, or the end
  std::condition_variable ready_;     // a slot moved on
  int32_t next_ = 0;                  // next entry to hand out
  int32_t written_ = 0;               // entries before this one are done with
  size_t held_ = 0;                   // bytes charged to the window
  size_t peak_ = 0;
  int waiting_ = 0;                   // workers waiting for room
  std::vector<std::thread> threads_;
};
