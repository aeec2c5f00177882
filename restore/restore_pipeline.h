// File entries of a restore expanded and written on a pool of threads.
// The run thread reads the save set in order (volumes, media requests,
// questions and damaged blocks as on one thread), walks to the entry's
// directory, reads its stored bytes into memory and queues it; a worker
// expands compressed data, computes the check code and writes the new
// file unnamed (O_TMPFILE) in that directory with its times, mode and
// extended attribute. The run thread then, in entry order, records each
// file in the archive state, links it to its name (or writes it itself
// where no unnamed file could be made, or the disk was full) and writes
// the entry's lines, so the lines, the files and the result are those of
// a run on one thread: a file written ahead has no name, so nothing of an
// entry behind a failed or stopped one is seen, and it goes when its
// entry is dropped. Workers call no run service.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "compression/dict_state.h"
#include "compression/lzss_state.h"
#include "compression/mutex_core.h"
#include "platform/destination_directory.h"
#include "platform/file.h"
#include "platform/stat_times.h"
#include "platform/types.h"
#include "savesets/file_info.h"
#include "shell/run_services.h"

// At most this many bytes of stored and decoded data queued at once (the
// backup's window), and this many entries (each holds its directory open).
constexpr size_t kRestoreWindow = 256u << 20;
constexpr size_t kRestoreQueuedEntries = 256;
// At most this many workers: the run thread reads and names every file,
// and more expanding threads than this were measured to wait for it (or,
// on a busy machine, to take its processor).
constexpr int kRestoreWorkers = 6;
// Larger entries are restored by the run thread itself, after the queue.
constexpr uint64_t kRestoreWorkerEntry = 32u << 20;

// One queued file entry. The run thread fills the first part; for
// compressed data a worker expands it, and the run thread reads that only
// once the worker is done.
struct QueuedEntry {
  std::string storedName;
  std::string destination;  // the Windows path, for lines and conflicts
  std::string name;         // the name in dir
  DestinationDirectory dir;
  FileInfo info{};
  uint32_t flags = 0;
  bool lastWriteOnly = false;
  std::vector<uint8_t> data;  // the stored bytes
  // The entry's own lines once its outcome is known (kEntryRestored,
  // kEntrySkipped or kEntryFailed) with the computed check code; kRunOk,
  // or kRunFailed to end the run.
  std::function<int(int outcome, uint16_t computed)> finish;

  std::vector<uint8_t> decoded;  // compressed data, once expanded

  // How writing the new file went: set by the run thread, or by the
  // worker to kExpandFailed when the expansion failed (nothing is written
  // then), to kAhead when it wrote the file unnamed (ahead, with its
  // times, mode and status: the run thread records and names it) or to
  // kAheadFailed when that failed (the run thread writes it itself);
  // kUnnamed when the file could not take its name.
  enum class Written { kNotYet, kDone, kUncreatable, kWriteFailed, kExpandFailed, kUnnamed, kAhead, kAheadFailed };
  Written written = Written::kNotYet;
  uint16_t computed = 0;
  FileHandle ahead = kInvalidFile;  // the file written ahead, unnamed
  HostStat aheadStatus{};           // its status for the archive state
  bool aheadBits = false;           // its mode and extended attribute were set

  QueuedEntry() = default;
  QueuedEntry(const QueuedEntry&) = delete;
  QueuedEntry& operator=(const QueuedEntry&) = delete;
  // A file written ahead and never named goes with its entry.
  ~QueuedEntry() { DropAhead(); }
  void DropAhead() {
    if (IsOpenFile(ahead)) FileClose(ahead);
    ahead = kInvalidFile;
  }
};

class RestorePipeline {
 public:
  // Starts up to `workers` threads: fewer when the system starts no more.
  explicit RestorePipeline(int workers);
  // The workers that started (none: the run goes the one-thread way).
  int Workers() const { return static_cast<int>(threads_.size()); }
  // Ends and joins the workers; entries not finished are dropped, nothing
  // of them written.
  ~RestorePipeline();
  RestorePipeline(const RestorePipeline&) = delete;
  RestorePipeline& operator=(const RestorePipeline&) = delete;

  // Whether the entry goes to the workers: its data are small enough.
  static bool ForWorkers(const FileInfo& info);

  // Queues the entry, waiting for room in the window meanwhile (and
  // finishing what is done). false: the run ends.
  bool Add(std::unique_ptr<QueuedEntry> entry, Window owner);
  // Finishes the entries at the head of the queue that are expanded (or
  // stored), without waiting. false: the run ends (an entry failed).
  bool Reap();
  // Waits until every queued entry is finished, so that what the run
  // thread shows next follows their lines. The stop question is asked
  // meanwhile when Cancel was pressed. false: the run ends.
  bool Drain(Window owner);
  // The stop question where one thread would ask it, after the lines of
  // the entries finished so far: true when it was answered Yes.
  bool UserStops(Window owner);
  // A queued entry's destination is this one or a directory above it.
  bool Conflicts(const std::string& destination) const;
  bool Empty() const { return queue_.empty(); }

 private:
  struct Item;
  void Work() EXCLUDES(mu_);
  void Serve() EXCLUDES(mu_);
  // Writes and finishes the head entry, which is expanded; false: the run
  // ends.
  bool FinishHead() EXCLUDES(mu_);
  // No more files written ahead; those written are dropped (their entries
  // are written at their turn by the run thread).
  void StopWritingAhead() EXCLUDES(mu_);
  // Before the run thread waits: a worker for the entries not yet taken,
  // when none is awake.
  void WakeForWaiting() REQUIRES(mu_);
  bool WaitForHead(Window owner) EXCLUDES(mu_);
  bool HeadExpanded() EXCLUDES(mu_);

  Mutex mu_;
  CondVar work_;  // an entry to expand, or the end
  CondVar done_;  // an entry was expanded
  std::deque<std::unique_ptr<Item>> queue_;  // entry order; run thread only
  std::deque<Item*> todo_ GUARDED_BY(mu_);   // not yet taken by a worker
  std::unordered_map<std::string, int> destinations_;  // of the queued entries; run thread only
  size_t held_ = 0;                                    // run thread only
  bool stop_ GUARDED_BY(mu_) = false;
  // A worker's allocation failed: the run thread's next wait throws
  // std::bad_alloc, which ends the run.
  bool outOfMemory_ GUARDED_BY(mu_) = false;
  bool ended_ = false;  // the run ends: nothing more is finished; run thread only
  int idle_ GUARDED_BY(mu_) = 0;             // workers waiting for an entry
  bool runWaiting_ GUARDED_BY(mu_) = false;  // the run thread waits for a worker
  bool aheadOff_ GUARDED_BY(mu_) = false;    // workers write no file ahead
  std::vector<std::thread> threads_;
};
