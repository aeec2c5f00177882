// Run locks on save sets: a per-user lock file for each save set, named
// after the set's full host path and kept in the runtime folder
// ($XDG_RUNTIME_DIR/tallybox) or else the settings folder, never on the
// medium and never a volume held open, so a medium can be changed and
// ejected while the lock is held. A writer holds it exclusively, readers
// shared; a second holder that conflicts is refused at once, never made
// to wait. The lock is released when the object goes (or the process
// ends).
#pragma once

class SaveSetLock {
 public:
  enum class Result { kHeld, kInUse, kUnavailable };

  SaveSetLock() = default;
  ~SaveSetLock();
  SaveSetLock(const SaveSetLock&) = delete;
  SaveSetLock& operator=(const SaveSetLock&) = delete;

  // saveSetName: the set's Windows name as the job gives it (without the
  // volume extension). kUnavailable: no lock file could be made (no
  // folder, no name): the caller goes on without the lock.
  Result Acquire(const char* saveSetName, bool exclusive);
  void Release();

 private:
  int fd_ = -1;
};
