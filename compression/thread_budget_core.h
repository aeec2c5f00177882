// The threads of one run that may compute at once beside the run thread.
// Every pool of the run (the backup's entry workers, the chunked LZSS
// encoder's threads) takes a share before each piece of work and gives it
// back after, and never holds one while it waits for anything but the
// budget, so that together the pools stay within the run's thread count
// and always move on.
#pragma once
#include <algorithm>

#include "compression/mutex_core.h"

class ThreadBudget {
 public:
  explicit ThreadBudget(int threads) : free_(std::max(threads, 0)) {}
  ThreadBudget(const ThreadBudget&) = delete;
  ThreadBudget& operator=(const ThreadBudget&) = delete;

  // Waits until a share is free and takes it.
  void Take() EXCLUDES(mu_) {
    MutexLock lock(mu_);
    while (free_ == 0) freed_.Wait(mu_);
    --free_;
    ++taken_;
    ++takes_;
    peak_ = std::max(peak_, taken_);
  }
  void Give() EXCLUDES(mu_) {
    {
      MutexLock lock(mu_);
      ++free_;
      --taken_;
    }
    freed_.Signal();
  }
  // The most shares taken at once, and how many were taken in all (tests).
  int Peak() const EXCLUDES(mu_) {
    MutexLock lock(mu_);
    return peak_;
  }
  int TakenInAll() const EXCLUDES(mu_) {
    MutexLock lock(mu_);
    return takes_;
  }

 private:
  mutable Mutex mu_;
  CondVar freed_;
  int free_ GUARDED_BY(mu_);
  int taken_ GUARDED_BY(mu_) = 0;
  int peak_ GUARDED_BY(mu_) = 0;
  int takes_ GUARDED_BY(mu_) = 0;
};

// One share of a budget for a scope; with no budget, nothing.
class ThreadShare {
 public:
  explicit ThreadShare(ThreadBudget* budget) : budget_(budget) {
    if (budget_) budget_->Take();
  }
  ~ThreadShare() {
    if (budget_) budget_->Give();
  }
  ThreadShare(const ThreadShare&) = delete;
  ThreadShare& operator=(const ThreadShare&) = delete;

 private:
  ThreadBudget* budget_;
};
