#include "restore/restore_pipeline.h"

#include <chrono>
#include <new>
#include <system_error>

#include "restore/restore_entry.h"
#include "shell/message_ids.h"
#include "shell/run_result.h"
#include "shell/run_services.h"
#include "shell/stop_question.h"

namespace {

// What a queued entry costs the window beside its stored and decoded
// bytes: its record, its names and the allocations' bookkeeping.
constexpr size_t kQueuedEntryCharge = 256;

}  // namespace

struct RestorePipeline::Item {
  std::unique_ptr<QueuedEntry> entry;
  size_t charge = 0;
  bool expanded = false;  // or nothing to expand; under mu_
};

bool RestorePipeline::ForWorkers(const FileInfo& info) {
  return static_cast<uint64_t>(info.dataSize) + info.size <= kRestoreWorkerEntry;
}

RestorePipeline::RestorePipeline(int workers) {
  if (workers < 1) workers = 1;
  // A thread the system will not start means fewer workers (see Workers()).
  for (int k = 0; k < workers; ++k) {
    try {
      threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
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
  for (;;) {
    Item* item = nullptr;
    {
      MutexLock lock(mu_);
      while (!stop_ && todo_.empty()) work_.Wait(mu_);
      if (stop_) return;
      item = todo_.front();
      todo_.pop_front();
    }
    ExpandQueuedEntry(*item->entry, *lzss, *dict);
    {
      MutexLock lock(mu_);
      item->expanded = true;
    }
    done_.SignalAll();
  }
}

bool RestorePipeline::FinishHead() {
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
    done_.WaitFor(mu_, std::chrono::milliseconds(20));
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
  // Stored data need no worker.
  const bool expand = item->entry->info.method != kMethodStored;
  {
    MutexLock lock(mu_);
    item->expanded = !expand;
    if (expand) todo_.push_back(item.get());
    queue_.push_back(std::move(item));
  }
  if (expand) work_.Signal();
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
  if (!Reap()) return true;
  if (!AskStopQuestion(StatDialog::kLoad, owner, kMsgStopRestore)) return false;
  ended_ = true;
  return true;
}

bool RestorePipeline::Conflicts(const std::string& destination) const {
  if (destinations_.empty()) return false;
  if (destinations_.count(destination)) return true;
  // A queued file where this entry needs a directory.
  for (size_t at = destination.find('\\'); at != std::string::npos; at = destination.find('\\', at + 1))
    if (destinations_.count(destination.substr(0, at))) return true;
  return false;
}
