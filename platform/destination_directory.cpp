#include "platform/destination_directory.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_faults.h"
#include "platform/host_attributes.h"
#include "platform/open_files.h"
#include "platform/path.h"

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

int OpenAt(int dirfd, const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = openat(dirfd, name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The parts of a relative Windows path; a trail byte is no separator.
std::vector<std::string> Components(const char* below) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = below; *p;) {
    const char* next = CharNext(p);
    if ((*p == '\\' || *p == '/') && next == p + 1) {
      parts.push_back(part);
      part.clear();
    } else {
      part.append(p, static_cast<size_t>(next - p));
    }
    p = next;
  }
  parts.push_back(part);
  return parts;
}

// One component as a host name; false when it does not convert or holds a
// slash on the host side.
bool HostName(const std::string& ansi, std::string* host) {
  return AnsiToHost(ansi, host) && !host->empty() && host->find('/') == std::string::npos &&
         *host != "." && *host != "..";
}

// The whole relative path in one call, no symbolic link followed and
// nothing above dirfd reached; -1 with errno. ENOSYS (an older kernel, or
// a filter that refuses the call) turns the call off for the process.
std::atomic<bool> g_openat2{true};

int OpenBeneath(int dirfd, const std::string& relative) {
  if (!g_openat2.load(std::memory_order_relaxed)) {
    errno = ENOSYS;
    return -1;
  }
  struct open_how how {};
  how.flags = kDirectoryFlags;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd;
  do {
    fd = syscall(SYS_openat2, dirfd, relative.c_str(), &how, sizeof how);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && (errno == ENOSYS || errno == EPERM)) {
    g_openat2.store(false, std::memory_order_relaxed);
    errno = ENOSYS;
  }
  return static_cast<int>(fd);
}

// The process's umask, read without changing it (umask(2) would, for
// every thread at once).
mode_t CurrentUmask() {
  static std::once_flag once;
  static mode_t mask = 022;
  std::call_once(once, [] {
    FILE* f = std::fopen("/proc/self/status", "re");
    if (f == nullptr) return;
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
      if (std::strncmp(line, "Umask:", 6) == 0) {
        mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8) & 0777);
        break;
      }
    }
    std::fclose(f);
  });
  return mask;
}

}  // namespace

void SetWholePathWalkForTesting(bool enabled) { g_openat2.store(enabled, std::memory_order_relaxed); }

DestinationDirectory::~DestinationDirectory() { Close(); }

DestinationDirectory::DestinationDirectory(DestinationDirectory&& other) noexcept
    : fd_(other.fd_), host_(std::move(other.host_)), temporary_(std::move(other.temporary_)) {
  other.fd_ = -1;
  other.temporary_.clear();
}

DestinationDirectory& DestinationDirectory::operator=(DestinationDirectory&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    host_ = std::move(other.host_);
    temporary_ = std::move(other.temporary_);
    other.fd_ = -1;
    other.temporary_.clear();
  }
  return *this;
}

void DestinationDirectory::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  host_.clear();
  temporary_.clear();
}

DirectoryWalk DestinationDirectory::Open(const char* root, const char* below, bool make) {
  Close();
  std::string host;
  if (root == nullptr || !ToHostPath(root, &host)) return DirectoryWalk::kBlocked;
  // The restore path itself is taken as the user named it, links and all.
  int fd = OpenAt(AT_FDCWD, host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? DirectoryWalk::kMissing : DirectoryWalk::kBlocked;
  // The host names below it; ".." counts as a link.
  std::vector<std::string> names;
  for (const std::string& part : Components(below)) {
    if (part.empty() || part == ".") continue;
    std::string name;
    if (part == ".." || !HostName(part, &name)) {
      close(fd);
      return part == ".." ? DirectoryWalk::kLink : DirectoryWalk::kBlocked;
    }
    names.push_back(std::move(name));
  }
  std::string relative;
  for (const std::string& name : names) {
    if (!relative.empty()) relative += '/';
    relative += name;
  }
  if (!relative.empty()) {
    // Where every directory is there and none is a link, the kernel walks
    // the whole path at once; anything else is found out (and made) one
    // component at a time below.
    const int below = OpenBeneath(fd, relative);
    if (below >= 0) {
      close(fd);
      fd_ = below;
      host_ = host + '/' + relative;
      return DirectoryWalk::kOpened;
    }
  }
  for (const std::string& name : names) {
    int next = OpenAt(fd, name.c_str(), kDirectoryFlags);
    if (next < 0 && errno == ENOENT && make) {
      if (mkdirat(fd, name.c_str(), 0777) == 0 || errno == EEXIST)
        next = OpenAt(fd, name.c_str(), kDirectoryFlags);
    }
    if (next < 0) {
      const int error = errno;
      struct stat st;
      const bool link = fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
      close(fd);
      if (link) return DirectoryWalk::kLink;
      return error == ENOENT ? DirectoryWalk::kMissing : DirectoryWalk::kBlocked;
    }
    close(fd);
    fd = next;
    host += '/';
    host += name;
  }
  fd_ = fd;
  host_ = std::move(host);
  return DirectoryWalk::kOpened;
}

bool DestinationDirectory::IsSameDirectoryAs(const char* windowsDirectory) const {
  std::string host;
  struct stat other, self;
  if (fd_ < 0 || windowsDirectory == nullptr || !ToHostPath(windowsDirectory, &host)) return false;
  if (stat(host.c_str(), &other) != 0 || fstat(fd_, &self) != 0) return false;
  return other.st_dev == self.st_dev && other.st_ino == self.st_ino;
}

EntryKind DestinationDirectory::KindOf(const char* name) const {
  std::string host;
  struct stat st;
  if (fd_ < 0 || !HostName(name, &host)) return EntryKind::kNothing;
  if (fstatat(fd_, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::kNothing;
  if (S_ISLNK(st.st_mode)) return EntryKind::kSymbolicLink;
  if (S_ISDIR(st.st_mode)) return EntryKind::kDirectory;
  if (S_ISREG(st.st_mode)) return EntryKind::kFile;
  return EntryKind::kOther;
}

FileHandle DestinationDirectory::OpenExisting(const char* name, uint32_t* keptAttributes) const {
  std::string host;
  // Only a regular file is opened: a FIFO put in its place would hold
  // the open up, and a link is never followed.
  if (KindOf(name) != EntryKind::kFile || !HostName(name, &host)) return kInvalidFile;
  const FileHandle f = FileOpenExistingAt(fd_, host.c_str(), host_ + "/" + host, GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_FLAG_NO_FOLLOW);
  if (f == kInvalidFile) return kInvalidFile;
  struct stat st;
  const int fd = DescriptorOfFile(f);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    FileClose(f);
    return kInvalidFile;
  }
  *keptAttributes = KeptAttributesOfDescriptor(fd, st.st_mode);
  return f;
}

FileHandle DestinationDirectory::CreateReplacement(const char* name) {
  std::string host;
  if (fd_ < 0 || !HostName(name, &host)) {
    errno = ENOENT;
    return kInvalidFile;
  }
  static std::mutex counterMutex;
  static uint32_t counter = 0;
  uint32_t start;
  {
    std::lock_guard<std::mutex> lock(counterMutex);
    if (counter == 0) counter = static_cast<uint32_t>(getpid()) * 7919u + static_cast<uint32_t>(time(nullptr));
    start = counter++;
  }
  for (uint32_t i = 0; i < 0x10000; ++i) {
    char temporary[32];
    std::snprintf(temporary, sizeof temporary, ".TLBX%04X.TMP", ((start + i) % 0xFFFF) + 1);
    const std::string path = host_ + "/" + temporary;
    if (int error = FileFaultFor(FileOperation::kOpen, path)) {
      errno = error;
      return kInvalidFile;
    }
    int fd = OpenAt(fd_, temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      temporary_ = temporary;
      return AdoptNewFile(fd, path);
    }
    if (errno != EEXIST) return kInvalidFile;
  }
  errno = EEXIST;
  return kInvalidFile;
}

bool DestinationDirectory::SetOrdinaryMode(FileHandle replacement) {
  const int fd = DescriptorOfFile(replacement);
  return fd >= 0 && fchmod(fd, 0666 & ~CurrentUmask()) == 0;
}

bool DestinationDirectory::SetReplacementAttributes(FileHandle replacement, const char* name,
                                                    uint32_t attributes) const {
  std::string host;
  const int fd = DescriptorOfFile(replacement);
  if (fd < 0 || fd_ < 0 || !HostName(name, &host)) return false;
  // Made exclusively by CreateReplacement: it has no extended attribute yet.
  return SetDescriptorAttributes(fd, host_ + "/" + host, attributes, true);
}

bool DestinationDirectory::CommitReplacement(const char* name) {
  std::string host;
  if (fd_ < 0 || temporary_.empty() || !HostName(name, &host)) {
    DiscardReplacement();
    errno = ENOENT;
    return false;
  }
  int error = FileFaultFor(FileOperation::kRename, host_ + "/" + temporary_, host_ + "/" + host);
  if (error == 0 && renameat(fd_, temporary_.c_str(), fd_, host.c_str()) != 0) error = errno;
  if (error != 0) {
    DiscardReplacement();
    errno = error;
    return false;
  }
  temporary_.clear();
  return true;
}

void DestinationDirectory::DiscardReplacement() {
  if (fd_ >= 0 && !temporary_.empty()) unlinkat(fd_, temporary_.c_str(), 0);
  temporary_.clear();
}
