#include "platform/save_set_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/host_path.h"
#include "platform/path.h"
#include "platform/types.h"

namespace {

// FNV-1a over the set's base name.
uint64_t NameHash(const std::string& s) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

int OpenRetrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The lock file, opened for flock: an existing one read-only and without
// O_CREAT (another user's file in a sticky folder refuses O_CREAT where
// fs.protected_regular is set), else a new one, readable by every user so
// that their runs can lock it too. -1 when neither can be had.
int OpenLockFile(const std::string& path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = OpenRetrying(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0 && errno == ENOENT) {
      fd = OpenRetrying(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (fd < 0 && errno == EEXIST) continue;  // another run made it meanwhile
      if (fd >= 0) fchmod(fd, 0644);
    }
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return -1;
    }
    return fd;
  }
  return -1;
}

}  // namespace

std::string SaveSetLock::LockFolder() {
  struct stat st;
  const std::string base = lstat("/run/lock", &st) == 0 && S_ISDIR(st.st_mode) ? "/run/lock" : "/tmp";
  const std::string folder = base + "/tallybox-sets";
  if (mkdir(folder.c_str(), 01777) == 0) {
    // The umask took bits away; every user's runs must be able to add files.
    chmod(folder.c_str(), 01777);
  } else if (errno != EEXIST) {
    return std::string();
  }
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::string();
  return folder;
}

SaveSetLock::~SaveSetLock() { Release(); }

// The lock file stays on disk: unlinking it could let two runs lock different files under one
// name.
void SaveSetLock::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

SaveSetLock::Result SaveSetLock::Acquire(const char* saveSetName, SaveSetUse use) {
  Release();
  char full[kMaxPath];
  std::string host;
  const uint32_t n = saveSetName != nullptr ? GetFullPathName(saveSetName, sizeof full, full, nullptr) : 0;
  if (n == 0 || n >= sizeof full || !ToHostPath(full, &host)) return Result::kUnavailable;
  host = NormalHostPath(host);
  const size_t slash = host.rfind('/');
  if (slash == std::string::npos || slash + 1 >= host.size()) return Result::kUnavailable;
  const std::string baseName = host.substr(slash + 1);
  struct stat folderStat;
  if (stat(HostParent(host).c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode))
    return Result::kUnavailable;
  const std::string folder = LockFolder();
  if (folder.empty()) return Result::kUnavailable;
  char name[96];
  std::snprintf(name, sizeof name, "/%llx-%llx-%016llx.lock", static_cast<unsigned long long>(folderStat.st_dev),
                static_cast<unsigned long long>(folderStat.st_ino),
                static_cast<unsigned long long>(NameHash(baseName)));
  const int fd = OpenLockFile(folder + name);
  if (fd < 0) return Result::kUnavailable;
  int r;
  do {
    r = flock(fd, (use == SaveSetUse::kAlone ? LOCK_EX : LOCK_SH) | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    const bool busy = errno == EWOULDBLOCK;
    close(fd);
    return busy ? Result::kInUse : Result::kUnavailable;
  }
  fd_ = fd;
  return Result::kHeld;
}
