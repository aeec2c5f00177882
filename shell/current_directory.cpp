/*
 * Keeps one directory for the whole process, shared by its threads, and goes back to it on
 * request.
 */
#include "shell/current_directory.h"

#include <mutex>

#include "platform/path.h"
#include "platform/types.h"

namespace {
std::mutex slotMutex;
char slot[kMaxPath] = "";
}  // namespace

bool SaveCurrentDirectory(const char* path) {
  {
    std::lock_guard<std::mutex> lock(slotMutex);
    uint32_t n = GetCurrentDirectory(sizeof slot, slot);
    // A failed or cut-off read empties the slot, so a later restore fails rather than go to an
    // older directory.
    if (n == 0 || n >= sizeof slot) slot[0] = '\0';
  }
  if (!path || path[0] == '\0') return true;
  return SetCurrentDirectory(path);
}

bool RestoreCurrentDirectory() {
  char target[kMaxPath];
  {
    std::lock_guard<std::mutex> lock(slotMutex);
    for (int i = 0; i < kMaxPath; ++i) target[i] = slot[i];
  }
  if (target[0] == '\0') return false;
  return SetCurrentDirectory(target);
}
