/*
 * Keeps one on/off flag for each of two named privileges in process memory; both calls find the
 * flag through Slot, and only enabling asks HoldsPrivilege first.
 */
#include "platform/privileges.h"

#include <atomic>
#include <cstring>

#include "platform/system.h"

namespace {

// The two privileges the runs ask for; the token state is one bit each.
std::atomic<bool> backupEnabled{false};
std::atomic<bool> restoreEnabled{false};

std::atomic<bool>* Slot(const char* name) {
  if (name == nullptr) return nullptr;
  if (std::strcmp(name, "SeBackupPrivilege") == 0) return &backupEnabled;
  if (std::strcmp(name, "SeRestorePrivilege") == 0) return &restoreEnabled;
  return nullptr;
}

}  // namespace

int EnablePrivilege(const char* name) {
  std::atomic<bool>* slot = Slot(name);
  if (slot == nullptr) return ERROR_NO_SUCH_PRIVILEGE;
  // Unknown names are already answered, so ERROR_NOT_ALL_ASSIGNED means a known privilege that is
  // not held; its flag stays as it was.
  if (!HoldsPrivilege(name)) return ERROR_NOT_ALL_ASSIGNED;
  slot->store(true);
  return 0;
}

int DisablePrivilege(const char* name) {
  std::atomic<bool>* slot = Slot(name);
  if (slot == nullptr) return ERROR_NO_SUCH_PRIVILEGE;
  slot->store(false);
  return 0;
}
