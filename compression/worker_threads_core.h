// Starting a pool's worker threads: a thread the system will not start, or
// no memory for its start, means fewer workers, never an exception that
// would leave the caller with running threads to destroy.
#pragma once
#include <new>
#include <system_error>
#include <thread>
#include <vector>

// Starts up to `count` threads running `work` into `threads`; returns how
// many were started.
template <typename Work>
int StartWorkerThreads(std::vector<std::thread>& threads, int count, const Work& work) {
  int started = 0;
  for (; started < count; ++started) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  return started;
}
