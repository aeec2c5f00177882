// The small files of a backup read and compressed ahead of the run thread
// on a pool of threads, within a bounded window, and handed to the run
// thread in list order. The workers call no run service: what the
// encoder reported is recorded and replayed by the run thread, which
// writes every entry exactly as a run on one thread does (same bytes,
// lines, fields, progress, questions and volume changes, in the same
// order). Directories and stored files are left to the run thread.
// Compressed files up to a few times the in-memory limit are packed in
// memory; larger ones are spooled: compressed by a worker straight from
// the open source into a temporary file of their own (LZSS on chunk
// encoders that share the run's threads), so that several share the cores
// while the run thread copies the one before into the save set.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "backup/backup_job.h"
#include "backup/packed_entry.h"
#include "backup/selected_file.h"
#include "compression/mutex_core.h"
#include "compression/thread_budget_core.h"
#include "savesets/save_set.h"

// At most this many bytes of entries read or packed and not yet written.
constexpr size_t kPipelineMemory = 256u << 20;
// At most this many entries between the run thread and the furthest worker.
constexpr size_t kPipelineEntries = 8192;
// Compressed files up to this multiple of the in-memory limit are packed
// in memory by the workers (the window is charged for them whole); larger
// ones are spooled.
constexpr uint64_t kPipelineWholeFactor = 8;
// Spooled entries taken and not yet written hold at most this many source
// bytes (their temporary files); at most this many of them are LZSS
// encodings still running (each holds up to LzssChunkedMemoryFor(threads)
// of memory). The entry the run thread waits for is always let in.
constexpr uint64_t kPipelineSpoolBytes = uint64_t{1} << 30;
constexpr int kPipelineLzssEncodings = 3;

class EntryPipeline {
 public:
  // Starts up to `workers` threads (fewer when the system starts no more;
  // with none, Encode encodes every entry on the run thread) over entries
  // [0, count) of the selected-file list, for the job. With a budget, a
  // worker packs only while it holds a share of it.
  EntryPipeline(const BackupJob& job, int32_t count, int workers, size_t memory = kPipelineMemory,
                ThreadBudget* budget = nullptr);
  // Ends and joins every worker (promptly: they poll the stop flag).
  ~EntryPipeline();
  EntryPipeline(const EntryPipeline&) = delete;
  EntryPipeline& operator=(const EntryPipeline&) = delete;

  // Whether the entry goes to the workers (else the run thread encodes it),
  // and whether they spool it.
  bool ForWorkers(const SelectedFile& entry) const;
  bool Spooled(const SelectedFile& entry) const;

  // EncodeEntry for entry i, a file, on the run thread: 1 or 2.
  int Encode(int32_t i, SelectedFile& entry, BackupRunRecord& run, SaveSet& s);

  // Tells every worker to end.
  void Stop();

  // The most bytes the window held at once, the most spooled entries
  // taken and not yet written at once, and the most spooled LZSS encodings
  // running at once (tests).
  size_t PeakMemory() const EXCLUDES(mu_) {
    MutexLock lock(mu_);
    return peak_;
  }
  int PeakSpools() const EXCLUDES(mu_) {
    MutexLock lock(mu_);
    return peakSpools_;
  }
  int PeakLzssEncodings() const EXCLUDES(mu_) {
    MutexLock lock(mu_);
    return peakLzssEncodings_;
  }

 private:
  struct Slot;
  void Work() EXCLUDES(mu_);
  void Serve() EXCLUDES(mu_);
  void Pack(int32_t i, Slot& slot, const EncoderStates& states, SourceCursor& sources) EXCLUDES(mu_);
  // Whether entry next_ may be taken now, and what it is charged.
  bool Admits(const SelectedFile& e, size_t charge) const REQUIRES(mu_);
  // The spooled entry i written, its reports replayed as they come: 1 or 2.
  int WriteSpooled(int32_t i, Slot& slot, SelectedFile& entry, BackupRunRecord& run, SaveSet& s)
      EXCLUDES(mu_);
  // Waits until slot i has reached stage and returns it; kAskToStop asks
  // the stop question meanwhile: nullptr when it was answered Yes. Throws
  // std::bad_alloc when a worker ran out of memory.
  enum class Meanwhile { kWait, kAskToStop };
  Slot* WaitFor(int32_t i, int stage, Meanwhile meanwhile, Window owner) EXCLUDES(mu_);
  void Release(int32_t i) EXCLUDES(mu_);
  void WakeWaitingWorkers() REQUIRES(mu_);

  const BackupJob& job_;
  const int32_t count_;
  // The tree the sources lie in; each worker opens them through a cursor
  // of its own, the run thread through runSources_.
  const std::shared_ptr<const SourceTree> sources_;
  SourceCursor runSources_;
  const size_t memory_;
  ThreadBudget* const budget_;
  // The encoder threads of a spooled LZSS entry: the run's helpers.
  const int encoderThreads_;
  // Read by every encoder at every step: kept off the lock's cache line,
  // which the workers and the run thread write all the time.
  alignas(64) std::atomic<bool> stop_{false};
  alignas(64) mutable Mutex mu_;
  // Entry i's slot, from the worker's taking it to the run thread's
  // writing it.
  std::vector<std::unique_ptr<Slot>> slots_ GUARDED_BY(mu_);
  CondVar admitted_;                  // room in the window, or the end
  CondVar ready_;                     // a slot moved on
  int32_t next_ GUARDED_BY(mu_) = 0;     // next entry to hand out
  int32_t written_ GUARDED_BY(mu_) = 0;  // entries before this one are done with
  size_t held_ GUARDED_BY(mu_) = 0;      // bytes charged to the window
  size_t peak_ GUARDED_BY(mu_) = 0;
  uint64_t spoolBytes_ GUARDED_BY(mu_) = 0;  // sources of spooled entries taken, not yet written
  int spools_ GUARDED_BY(mu_) = 0;
  int lzssEncodings_ GUARDED_BY(mu_) = 0;  // spooled LZSS entries taken, not yet encoded
  int peakSpools_ GUARDED_BY(mu_) = 0;
  int peakLzssEncodings_ GUARDED_BY(mu_) = 0;
  int waiting_ GUARDED_BY(mu_) = 0;      // workers waiting for room
  bool outOfMemory_ GUARDED_BY(mu_) = false;  // a worker's allocation failed
  // Written by the constructor; then read by the run thread (Encode) and
  // joined by the destructor.
  std::vector<std::thread> threads_;
};
