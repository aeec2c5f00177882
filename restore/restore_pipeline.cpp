#include "restore/restore_pipeline.h"

#include <chrono>
#include <new>
#include <system_error>

#include "compression/worker_threads_core.h"
#include "restore/restore_entry.h"
#include "shell/message_ids.h"
#include "shell/run_result.h"
#include "shell/run_services.h"
#include "shell/stop_question.h"

namespace {

// What a queued entry costs the window beside its stored and decoded
// bytes: its record, its names and the allocations' bookkeeping.
constexpr size_t kQueuedEntryCharge = 256;

// Entries waiting per awake worker before another one is woken; when the
// run thread waits for a worker, one is woken for whatever waits.
constexpr size_t kEntriesPerWake = 16;

}  // namespace

struct RestorePipeline::Item {
  std::unique_ptr<QueuedEntry> entry;
  size_t charge = 0;
  bool expanded = false;  // by a worker (and written ahead, where it was); under mu_
};

bool RestorePipeline::ForWorkers(const FileInfo& info) {
  return static_cast<uint64_t>(info.dataSize) + info.size <= kRestoreWorkerEntry;
}

RestorePipeline::RestorePipeline(int workers) {
  if (workers < 1) workers = 1;
  // Fewer workers than asked where the system starts no more (see
  // Workers()).
  StartWorkerThreads(threads_, workers, [this] { Work(); });
}

RestorePipeline::~RestorePipeline() {
  {
    MutexLock lock(mu_);
    stop_ = true;
  }
  work_.SignalAll();
  for (std::thread& t : threads_) t.join();
}

void RestorePipeline::Work() {
  // Memory that runs out on a worker ends the run at the run thread's next
  // wait.
  try {
    Serve();
  } catch (const std::bad_alloc&) {
    {
      MutexLock lock(mu_);
      outOfMemory_ = true;
    }
    done_.SignalAll();
  }
}

void RestorePipeline::Serve() {
  auto lzss = std::make_unique<LzssDecoderState>();
  auto dict = std::make_unique<DictState>();
  Item* finished = nullptr;
  for (;;) {
    Item* item = nullptr;
    bool ahead = false;
    bool wake = false;
    {
      MutexLock lock(mu_);
      if (finished != nullptr) {
        finished->expanded = true;
        wake = runWaiting_;
      }
      if (wake) done_.SignalAll();
      ++idle_;
      while (!stop_ && todo_.empty()) work_.Wait(mu_);
      --idle_;
      if (stop_) return;
      item = todo_.front();
      todo_.pop_front();
      ahead = !aheadOff_;
    }
    ExpandQueuedEntry(*item->entry, *lzss, *dict, ahead);
    finished = item;
  }
}

void RestorePipeline::WakeForWaiting() {
  if (!todo_.empty() && static_cast<size_t>(idle_) == threads_.size()) work_.Signal();
}

void RestorePipeline::StopWritingAhead() {
  {
    MutexLock lock(mu_);
    aheadOff_ = true;
    // The workers finish what they took; the files they wrote ahead are
    // then dropped, to be written at their turn.
    runWaiting_ = true;
    for (;;) {
      if (outOfMemory_) {
        runWaiting_ = false;
        throw std::bad_alloc();
      }
      bool all = true;
      for (const auto& item : queue_) all = all && item->expanded;
      if (all) break;
      WakeForWaiting();
      done_.Wait(mu_);
    }
    runWaiting_ = false;
  }
  for (const auto& item : queue_) {
    QueuedEntry& e = *item->entry;
    if (e.written != QueuedEntry::Written::kAhead) continue;
    e.DropAhead();
    e.written = QueuedEntry::Written::kNotYet;
  }
}

bool RestorePipeline::FinishHead() {
  // A file a worker could not write is written by this thread, with the
  // room that the files written ahead of it took given back first: a disk
  // that fills fails at the entry where it fails on one thread.
  if (queue_.front()->entry->written == QueuedEntry::Written::kAheadFailed) StopWritingAhead();
  std::unique_ptr<Item> item = std::move(queue_.front());
  queue_.pop_front();
  QueuedEntry& e = *item->entry;
  held_ -= item->charge;
  auto at = destinations_.find(e.destination);
  if (at != destinations_.end() && --at->second == 0) destinations_.erase(at);
  const int outcome = CommitQueuedEntry(e);
  if (e.finish(outcome, e.computed) != kRunOk) ended_ = true;
  return !ended_;
}

bool RestorePipeline::HeadExpanded() {
  MutexLock lock(mu_);
  if (outOfMemory_) throw std::bad_alloc();
  return queue_.front()->expanded;
}

bool RestorePipeline::Reap() {
  while (!ended_ && !queue_.empty()) {
    if (!HeadExpanded()) break;
    if (!FinishHead()) break;
  }
  return !ended_;
}

bool RestorePipeline::WaitForHead(Window owner) {
  MutexLock lock(mu_);
  while (!queue_.front()->expanded) {
    if (outOfMemory_) throw std::bad_alloc();
    WakeForWaiting();
    runWaiting_ = true;
    done_.WaitFor(mu_, std::chrono::milliseconds(20));
    runWaiting_ = false;
    if (LoadAbortRequest.load(std::memory_order_relaxed) && !queue_.front()->expanded) {
      // The head entry is the one being restored, as far as the user can
      // tell: its line is not out yet, those before it are.
      lock.Unlock();
      const bool stops = AskStopQuestion(StatDialog::kLoad, owner, kMsgStopRestore);
      lock.Lock();
      if (stops) {
        ended_ = true;
        return false;
      }
    }
  }
  return true;
}

bool RestorePipeline::Add(std::unique_ptr<QueuedEntry> entry, Window owner) {
  const size_t charge = kQueuedEntryCharge + entry->data.size() + entry->info.size;
  for (;;) {
    if (!Reap()) return false;
    if (queue_.empty() || (held_ + charge <= kRestoreWindow && queue_.size() < kRestoreQueuedEntries)) break;
    if (!WaitForHead(owner)) return false;
  }
  ++destinations_[entry->destination];
  held_ += charge;
  auto item = std::make_unique<Item>();
  item->entry = std::move(entry);
  item->charge = charge;
  bool wake;
  {
    MutexLock lock(mu_);
    todo_.push_back(item.get());
    queue_.push_back(std::move(item));
    // A worker that is awake takes the next entries as they come; one more
    // is woken for every kEntriesPerWake entries waiting, so that small
    // entries cost no wake-up each.
    const size_t awake = threads_.size() - static_cast<size_t>(idle_);
    wake = idle_ > 0 && todo_.size() >= kEntriesPerWake * (awake + 1);
  }
  if (wake) work_.Signal();
  return true;
}

bool RestorePipeline::Drain(Window owner) {
  for (;;) {
    if (!Reap()) return false;
    if (queue_.empty()) return true;
    if (!WaitForHead(owner)) return false;
  }
}

bool RestorePipeline::UserStops(Window owner) {
  if (!LoadAbortRequest.load(std::memory_order_relaxed)) return false;
  // Also true, without a question, when finishing the ready entries ended the run.
  if (!Reap()) return true;
  if (!AskStopQuestion(StatDialog::kLoad, owner, kMsgStopRestore)) return false;
  ended_ = true;
  return true;
}

bool RestorePipeline::Conflicts(const std::string& destination) const {
  if (destinations_.empty()) return false;
  // For C:\a\b.txt this tests the whole path, then the loop tests C: and C:\a.
  if (destinations_.count(destination)) return true;
  // A queued file where this entry needs a directory.
  for (size_t at = destination.find('\\'); at != std::string::npos; at = destination.find('\\', at + 1))
    if (destinations_.count(destination.substr(0, at))) return true;
  return false;
}
