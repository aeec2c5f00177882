/*
 * Turns a save set name into a full host path, hashes that into a lock file name and takes a
 * non-blocking flock on the file. The open descriptor is the lock: fd_ is set only once flock has
 * succeeded, and closing it gives the lock up. Acquire first drops a lock already held, so a
 * failed attempt leaves the object holding nothing.
 */
#include "platform/save_set_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host_path.h"
#include "platform/path.h"
#include "platform/system.h"
#include "platform/types.h"

namespace {

// The folder of the lock files, made when missing; "" when there is none.
std::string LockFolder() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
    std::string folder = std::string(runtime) + "/tallybox";
    if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
      // lstat does not follow a symbolic link put in the folder's place, and the owner must be
      // this user; otherwise the settings folder is used.
      if (lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()) return folder;
    }
  }
  return SettingsFolderHost();
}

// FNV-1a over the host path: the lock file's name.
uint64_t NameHash(const std::string& s) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace

SaveSetLock::~SaveSetLock() { Release(); }

// The lock file stays on disk: unlinking it could let two runs lock different files under one
// name.
void SaveSetLock::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

SaveSetLock::Result SaveSetLock::Acquire(const char* saveSetName, bool exclusive) {
  Release();
  char full[kMaxPath];
  std::string host;
  const uint32_t n = saveSetName != nullptr ? GetFullPathName(saveSetName, sizeof full, full, nullptr) : 0;
  if (n == 0 || n >= sizeof full || !ToHostPath(full, &host)) return Result::kUnavailable;
  const std::string folder = LockFolder();
  if (folder.empty()) return Result::kUnavailable;
  char name[40];
  std::snprintf(name, sizeof name, "/set-%016llx.lock", static_cast<unsigned long long>(NameHash(host)));
  int fd;
  do {
    fd = open((folder + name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Result::kUnavailable;
  int r;
  do {
    r = flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    // errno is examined before close, which may overwrite it.
    const bool busy = errno == EWOULDBLOCK;
    close(fd);
    return busy ? Result::kInUse : Result::kUnavailable;
  }
  fd_ = fd;
  return Result::kHeld;
}
