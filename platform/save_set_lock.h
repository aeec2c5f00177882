// Run locks on save sets: one lock file for each save set, named after the
// identity (device and inode) of the set's folder and the set's base name,
// in one folder every process of the machine reaches whatever its settings
// folder, environment or user: /run/lock/tallybox-sets (under /tmp where
// /run/lock is missing), sticky and writable by all. Never on the medium
// and never a volume held open, so a medium can be changed and ejected
// while the lock is held. A writer holds it exclusively, readers shared; a
// second holder that conflicts is refused at once, never made to wait. The
// lock is released when the object goes (or the process ends). Two
// machines writing one network share are not covered.
#pragma once
#include <string>

// How a run holds a save set: a backup alone, readers together.
enum class SaveSetUse { kShared, kAlone };

class SaveSetLock {
 public:
  enum class Result { kHeld, kInUse, kUnavailable };

  SaveSetLock() = default;
  ~SaveSetLock();
  SaveSetLock(const SaveSetLock&) = delete;
  SaveSetLock& operator=(const SaveSetLock&) = delete;

  // saveSetName: the set's Windows name as the job gives it (without the
  // volume extension). Its folder must exist. kUnavailable: no lock file
  // could be had (no folder, no name): the caller goes on without the lock.
  Result Acquire(const char* saveSetName, SaveSetUse use);
  void Release();

  // The folder of the lock files (tests).
  static std::string LockFolder();

 private:
  int fd_ = -1;
};
