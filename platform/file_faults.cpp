/*
 * Decides whether a file call about to run should fail for a test, and with which error. Arming
 * and clearing change the list, the count of hits and the flag under one mutex. A lookup tests the
 * flag first without locking, then takes the mutex to advance the counters of the faults that
 * match.
 */
#include "platform/file_faults.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

struct ArmedFault {
  FileFault fault;
  int seen = 0;
};

std::mutex g_mutex;
std::vector<ArmedFault>& Faults() {
  static std::vector<ArmedFault> faults;
  return faults;
}
std::atomic<bool> g_armed{false};
int g_fired = 0;

bool Matches(const FileFault& f, const std::string& path, const std::string& other) {
  if (f.pathContains.empty()) return true;
  return path.find(f.pathContains) != std::string::npos ||
         (!other.empty() && other.find(f.pathContains) != std::string::npos);
}

}  // namespace

void AddFileFaultForTesting(const FileFault& fault) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Faults().push_back(ArmedFault{fault, 0});
  g_armed.store(true, std::memory_order_relaxed);
}

void ClearFileFaultsForTesting() {
  std::lock_guard<std::mutex> lock(g_mutex);
  Faults().clear();
  g_fired = 0;
  g_armed.store(false, std::memory_order_relaxed);
}

int FileFaultsFired() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_fired;
}

bool AnyFileFaultSet() { return g_armed.load(std::memory_order_relaxed); }

int FileFaultFor(FileOperation operation, const std::string& hostPath, const std::string& otherPath) {
  if (!AnyFileFaultSet()) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  int error = 0;
  for (ArmedFault& a : Faults()) {
    if (a.fault.operation != operation || !Matches(a.fault, hostPath, otherPath)) continue;
    ++a.seen;
    // A fault already chosen doesn't end the loop, so later faults still count this call; the
    // earliest added wins. With nth 3 and andLater, calls 3, 4, 5 and on fail.
    if (error == 0 && (a.seen == a.fault.nth || (a.fault.andLater && a.seen > a.fault.nth))) {
      error = a.fault.error;
    }
  }
  if (error != 0) ++g_fired;
  return error;
}
