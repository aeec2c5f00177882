#include "backup/entry_pipeline.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

#include "backup/entry_encoding.h"
#include "backup/file_selection.h"
#include "compression/dict_state.h"
#include "compression/lzss_state.h"
#include "compression/worker_threads_core.h"
#include "platform/system.h"
#include "shell/message_ids.h"
#include "shell/run_result.h"
#include "shell/run_services.h"
#include "shell/stop_question.h"

namespace {

// What a worker's encoder reported, for the run thread to replay.
struct Report {
  enum Kind : uint8_t { kCompressing, kCompressed, kProgress } kind;
  int64_t done;
  int64_t total;
};

// With a lock, the reports are added under it: the run thread replays
// those of a spooled entry while they come.
class RecordingWatch : public PackWatch {
 public:
  RecordingWatch(std::vector<Report>* reports, const std::atomic<bool>& stop, Mutex* lock = nullptr)
      : reports_(reports), stop_(stop), lock_(lock) {}
  void Compressing(bool on) override { Add({on ? Report::kCompressing : Report::kCompressed, 0, 0}); }
  void Progress(int64_t done, int64_t total) override { Add({Report::kProgress, done, total}); }
  bool Stop() override { return stop_.load(std::memory_order_relaxed); }

 private:
  void Add(const Report& r) {
    if (lock_ == nullptr) {
      reports_->push_back(r);
      return;
    }
    MutexLock lock(*lock_);
    reports_->push_back(r);
  }
  std::vector<Report>* reports_;
  const std::atomic<bool>& stop_;
  Mutex* lock_;
};

// The reports as the run thread's own packing would have made them, the
// stop question after each progress report as the encoder asks it after
// each item: false when it was answered Yes.
bool Replay(const std::vector<Report>& reports, LivePackWatch& live) {
  for (const Report& r : reports) {
    switch (r.kind) {
      case Report::kCompressing: live.Compressing(true); break;
      case Report::kCompressed: live.Compressing(false); break;
      case Report::kProgress:
        live.Progress(r.done, r.total);
        if (live.Stop()) return false;
        break;
    }
  }
  return true;
}

bool Replay(const std::vector<Report>& reports, Window owner) {
  LivePackWatch live(owner);
  return Replay(reports, live);
}

// What an entry costs the window beside its data: its slot and the
// allocations' bookkeeping.
constexpr size_t kSlotCharge = 256;

// What the window is charged for an entry before it is read: its bytes, a
// byte more, and room for the packed form at its worst.
size_t ChargeBefore(const SelectedFile& entry) {
  const size_t n = entry.size;
  return kSlotCharge + n + 1 + PackedWorstCase(n);
}

// A spooled entry's data go to its temporary file: the window holds only
// its slot and the reports of its encoding.
size_t SpoolCharge(const SelectedFile& entry) {
  return kSlotCharge + (entry.size / kEncodeProgressStep + 8) * sizeof(Report);
}

constexpr int kOpened = 1;
constexpr int kPacked = 2;

}  // namespace

// One entry on its way through the pipeline. The worker that took it fills
// it; the run thread reads a field only once `stage` says it is final (the
// stage is set under the lock, after the fields, and read under it).
struct EntryPipeline::Slot {
  // Set by the taker, before any worker sees the slot.
  bool spooled = false;
  // Set by the worker (kOpened, then kPacked); read by the run thread.
  std::atomic<int> stage{0};
  // Written by the worker before kOpened; read by the run thread after.
  SourceOpening opening = SourceOpening::kFailed;
  // Written by the worker before kPacked; read by the run thread after.
  PackedEntry packed;
  SpooledEntry spool;
  OwnedFile source;  // a spooled entry's, while it is stored from it
  // For a spooled entry added under the pipeline's lock, and read under
  // it while they come; else as `packed`.
  std::vector<Report> reports;
  // Under the pipeline's lock: set by the worker that takes the entry and
  // lowered once it is packed; the run thread gives it back on release.
  size_t charged = 0;
};

bool EntryPipeline::ForWorkers(const SelectedFile& entry) const {
  // An entry that is stored gains nothing from a worker: the run thread
  // copies it straight into the save set for less than the hand-over costs.
  return !entry.isDirectory && CompressionAllowed(entry, job_);
}

bool EntryPipeline::Spooled(const SelectedFile& entry) const {
  // The dictionary codec runs on one thread per file, so large files are
  // spread only by encoding several at once; LZSS cuts each into chunks
  // for the threads the others leave free.
  return entry.size > kPipelineWholeFactor * InMemoryLimit();
}

bool EntryPipeline::Admits(const SelectedFile& e, size_t charge) const {
  // The entry the run thread waits for is always let in, so the window
  // never holds the run back.
  if (next_ == written_) return true;
  const bool room = held_ == 0 || (held_ + charge <= memory_ &&
                                   static_cast<size_t>(next_ - written_) < kPipelineEntries);
  if (!room) return false;
  if (!Spooled(e) || spools_ == 0) return true;
  const bool lzss = (job_.flags & BJ_SPEED_PRIORITY) == 0;
  return spoolBytes_ + e.size <= kPipelineSpoolBytes && !(lzss && lzssEncodings_ >= kPipelineLzssEncodings);
}

EntryPipeline::EntryPipeline(const BackupJob& job, int32_t count, int workers, size_t memory, ThreadBudget* budget)
    : job_(job),
      count_(count),
      sources_(SelectedFileList.sources),
      runSources_(sources_),
      memory_(memory),
      budget_(budget),
      encoderThreads_(workers),
      slots_(static_cast<size_t>(count > 0 ? count : 0)) {
  MapLargeBlocksApart();
  // Fewer workers than asked where the system starts no more; with none
  // the run thread encodes every entry itself.
  StartWorkerThreads(threads_, workers, [this] { Work(); });
}

EntryPipeline::~EntryPipeline() {
  Stop();
  for (std::thread& t : threads_) t.join();
}

void EntryPipeline::Stop() {
  stop_.store(true);
  MutexLock lock(mu_);
  admitted_.SignalAll();
  ready_.SignalAll();
}

void EntryPipeline::Work() {
  // Memory that runs out on a worker ends the run: the run thread learns
  // it at its next wait and ends the run there.
  try {
    Serve();
  } catch (const std::bad_alloc&) {
    MutexLock lock(mu_);
    outOfMemory_ = true;
    ready_.SignalAll();
  }
}

void EntryPipeline::Serve() {
  auto lzss = std::make_unique<LzssEncoderState>();
  auto dict = std::make_unique<DictState>();
  const EncoderStates states{lzss.get(), dict.get()};
  SourceCursor sources(sources_);
  for (;;) {
    int32_t i = -1;
    Slot* slot = nullptr;
    {
      MutexLock lock(mu_);
      for (;;) {
        if (stop_.load()) return;
        while (next_ < count_) {
          const SelectedFile* e = SelectedFileAt(next_);
          if (e != nullptr && ForWorkers(*e)) break;
          ++next_;
        }
        if (next_ >= count_) return;
        const SelectedFile& e = *SelectedFileAt(next_);
        const bool spooled = Spooled(e);
        const size_t charge = spooled ? SpoolCharge(e) : ChargeBefore(e);
        if (Admits(e, charge)) {
          i = next_++;
          slots_[static_cast<size_t>(i)] = std::make_unique<Slot>();
          slot = slots_[static_cast<size_t>(i)].get();
          slot->spooled = spooled;
          slot->charged = charge;
          held_ += charge;
          if (held_ > peak_) peak_ = held_;
          if (spooled) {
            spoolBytes_ += e.size;
            ++spools_;
            if (!(job_.flags & BJ_SPEED_PRIORITY)) ++lzssEncodings_;
            peakSpools_ = std::max(peakSpools_, spools_);
            peakLzssEncodings_ = std::max(peakLzssEncodings_, lzssEncodings_);
          }
          break;
        }
        ++waiting_;
        admitted_.Wait(mu_);
        --waiting_;
      }
    }
    // Outside the lock; only this worker touches the slot until its stage
    // says it is done. A spooled LZSS entry's chunk encoders take their
    // shares themselves; this thread only stitches their output.
    const bool stitches = slot->spooled && !(job_.flags & BJ_SPEED_PRIORITY) && encoderThreads_ > 1;
    const ThreadShare share(stitches ? nullptr : budget_);
    Pack(i, *slot, states, sources);
  }
}

void EntryPipeline::Pack(int32_t i, Slot& slot, const EncoderStates& states, SourceCursor& sources) {
  const SelectedFile& entry = *SelectedFileAt(i);
  OwnedFile& source = slot.source;
  slot.opening = OpenEntrySource(entry, sources, &source);
  {
    MutexLock lock(mu_);
    slot.stage.store(kOpened);
    ready_.SignalAll();
  }
  if (slot.opening == SourceOpening::kOpen && slot.spooled) {
    RecordingWatch watch(&slot.reports, stop_, &mu_);
    SpoolThreads how;
    how.threads = encoderThreads_;
    how.budget = budget_;
    how.stop = &stop_;
    how.dict = states.dict;
    SpoolEntry(entry, job_, source, how, watch, &slot.spool);
  } else if (slot.opening == SourceOpening::kOpen) {
    RecordingWatch watch(&slot.reports, stop_);
    PackEntry(entry, job_, source, states, watch, &slot.packed);
  }
  MutexLock lock(mu_);
  // A spooled LZSS entry's encoders are done with their memory.
  if (slot.spooled && !(job_.flags & BJ_SPEED_PRIORITY)) {
    --lzssEncodings_;
    if (waiting_ > 0) admitted_.SignalAll();
  }
  const size_t now = kSlotCharge + slot.packed.data.capacity() + slot.reports.capacity() * sizeof(Report);
  if (now < slot.charged) {
    held_ -= slot.charged - now;
    slot.charged = now;
    WakeWaitingWorkers();
  }
  slot.stage.store(kPacked);
  ready_.SignalAll();
}

EntryPipeline::Slot* EntryPipeline::WaitFor(int32_t i, int stage, Meanwhile meanwhile, Window owner) {
  MutexLock lock(mu_);
  for (;;) {
    Slot* slot = slots_[static_cast<size_t>(i)].get();
    if (slot != nullptr && slot->stage.load() >= stage) return slot;
    if (outOfMemory_) throw std::bad_alloc();
    ready_.WaitFor(mu_, std::chrono::milliseconds(20));
    if (meanwhile == Meanwhile::kAskToStop && SaveAbortRequest.load(std::memory_order_relaxed)) {
      lock.Unlock();
      const bool stops = UserStops(StatDialog::kSave, owner, kMsgStopBackup);
      lock.Lock();
      if (stops) return nullptr;
    }
  }
}

void EntryPipeline::Release(int32_t i) {
  std::unique_ptr<Slot> slot;
  MutexLock lock(mu_);
  slot.swap(slots_[static_cast<size_t>(i)]);
  if (slot) held_ -= slot->charged;
  written_ = i + 1;
  if (slot && slot->spooled) {
    spoolBytes_ -= SelectedFileAt(i)->size;
    --spools_;
    if (waiting_ > 0) admitted_.SignalAll();
  }
  WakeWaitingWorkers();
}

void EntryPipeline::WakeWaitingWorkers() {
  // Workers held back by a full window are woken together once a good
  // part of it is free, not one wake-up of them all per entry written.
  if (waiting_ == 0) return;
  const bool roomy = static_cast<size_t>(next_ - written_) + kPipelineEntries / 8 <= kPipelineEntries &&
                     held_ + memory_ / 8 <= memory_;
  if (roomy || held_ == 0) admitted_.SignalAll();
}

int EntryPipeline::Encode(int32_t i, SelectedFile& entry, BackupRunRecord& run, SaveSet& s) {
  if (threads_.empty() || !ForWorkers(entry)) {
    Release(i);
    return EncodeEntry(entry, runSources_, run, s);
  }
  entry.storedSize = entry.size;
  // Opening takes no time worth a question; the packing may.
  Slot& slot = *WaitFor(i, kOpened, Meanwhile::kWait, run.owner);
  if (slot.opening != SourceOpening::kOpen) {
    const SourceOpening how = slot.opening;
    WaitFor(i, kPacked, Meanwhile::kWait, run.owner);
    Release(i);
    return ReportUnopenedSource(entry, how, run);
  }
  InfoLine(entry.path.c_str());
  if (slot.spooled) return WriteSpooled(i, slot, entry, run, s);
  if (WaitFor(i, kPacked, Meanwhile::kAskToStop, run.owner) == nullptr || !Replay(slot.reports, run.owner)) {
    // The slot stays until the workers are joined: one may still fill it.
    Stop();
    InfoLine(msg(kMsgRunStopped));
    return kRunFailed;
  }
  const int result = WritePackedEntry(entry, slot.packed, run, s);
  Release(i);
  return result;
}

int EntryPipeline::WriteSpooled(int32_t i, Slot& slot, SelectedFile& entry, BackupRunRecord& run, SaveSet& s) {
  // The encoder's reports are replayed while they come, so that the run's
  // progress moves with the encoding of the entry it is at.
  LivePackWatch live(run.owner);
  std::vector<Report> batch;
  size_t shown = 0;
  for (;;) {
    bool done;
    {
      MutexLock lock(mu_);
      if (outOfMemory_) throw std::bad_alloc();
      if (slot.reports.size() == shown && slot.stage.load() < kPacked) ready_.WaitFor(mu_, std::chrono::milliseconds(20));
      done = slot.stage.load() >= kPacked;
      batch.assign(slot.reports.begin() + static_cast<std::ptrdiff_t>(shown), slot.reports.end());
      shown = slot.reports.size();
    }
    bool stops = !Replay(batch, live);
    if (!stops && !done && batch.empty() && SaveAbortRequest.load(std::memory_order_relaxed))
      stops = UserStops(StatDialog::kSave, run.owner, kMsgStopBackup);
    if (stops) {
      // The slot stays until the workers are joined: one still fills it.
      Stop();
      InfoLine(msg(kMsgRunStopped));
      return kRunFailed;
    }
    if (done) break;
  }
  const int result = WriteSpooledEntry(entry, slot.spool, slot.source, run, s);
  Release(i);
  return result;
}
