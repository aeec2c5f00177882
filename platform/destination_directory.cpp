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

// With O_NOFOLLOW a link as the last component fails to open instead of leading elsewhere;
// O_CLOEXEC keeps the descriptor out of started programs.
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
  // Empty parts are kept: "a\\\\b" read as a, two separators, b gives "a", "" and "b", and an
  // empty path gives one "". Open skips them.
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = below; *p;) {
    const char* next = CharNext(p);
    // In 932 the character 表 is 0x95 0x5C; CharNext steps over both bytes, so that 0x5C never
    // stands at p and cannot split the name.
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
  // The checks are made on the converted name because that is what the kernel will see; "." or
  // ".." would name another directory than an entry of this one.
  return AnsiToHost(ansi, host) && !host->empty() && host->find('/') == std::string::npos &&
         *host != "." && *host != "..";
}

// The whole relative path in one call, no symbolic link followed and
// nothing above dirfd reached; -1 with errno. ENOSYS (an older kernel, or
// a filter that refuses the call) turns the call off for the process.
std::atomic<bool> g_openat2{true};

int OpenBeneath(int dirfd, const std::string& relative) {
  // Relaxed order is enough, since the flag guards no other data: a thread that sees an old value
  // only makes one more refused call.
  if (!g_openat2.load(std::memory_order_relaxed)) {
    errno = ENOSYS;
    return -1;
  }
  // The braces zero the other fields; openat2 rejects a non-zero mode when no file is to be
  // created.
  struct open_how how {};
  how.flags = kDirectoryFlags;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd;
  do {
    fd = syscall(SYS_openat2, dirfd, relative.c_str(), &how, sizeof how);
  } while (fd < 0 && errno == EINTR);
  // Only these two errors speak of the call itself. ENOENT or ELOOP concern this one path and
  // leave the flag on.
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
  // Stays in force when the status file cannot be opened or has no such line. The value is read
  // once, so a later umask change is not noticed.
  static mode_t mask = 022;
  std::call_once(once, [] {
    FILE* f = std::fopen("/proc/self/status", "re");
    if (f == nullptr) return;
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
      if (std::strncmp(line, "Umask:", 6) == 0) {
        // Base 8 matters: the text "0022" becomes octal 022, which later turns 0666 into 0644.
        mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8) & 0777);
        break;
      }
    }
    std::fclose(f);
  });
  return mask;
}

}  // namespace

// This is the same flag that ENOSYS clears, so passing true also makes a process try the call
// again.
void SetWholePathWalkForTesting(bool enabled) { g_openat2.store(enabled, std::memory_order_relaxed); }

struct DestinationDirectoryOpened {
  DestinationDirectoryOpened(int descriptor, std::string hostPath) : fd(descriptor), host(std::move(hostPath)) {}
  ~DestinationDirectoryOpened() {
    if (fd >= 0) close(fd);
  }
  DestinationDirectoryOpened(const DestinationDirectoryOpened&) = delete;
  DestinationDirectoryOpened& operator=(const DestinationDirectoryOpened&) = delete;
  const int fd;
  const std::string host;  // for messages and faults
  // The file system refused an unnamed file here: named ones from then on.
  std::atomic<bool> namedOnly{false};
};

DestinationDirectory::~DestinationDirectory() { Close(); }

DestinationDirectory::DestinationDirectory(DestinationDirectory&& other) noexcept
    : dir_(std::move(other.dir_)), fd_(other.fd_), temporary_(std::move(other.temporary_)), unnamed_(other.unnamed_) {
  other.fd_ = -1;
  other.temporary_.clear();
  other.unnamed_ = false;
}

DestinationDirectory& DestinationDirectory::operator=(DestinationDirectory&& other) noexcept {
  if (this != &other) {
    Close();
    dir_ = std::move(other.dir_);
    fd_ = other.fd_;
    temporary_ = std::move(other.temporary_);
    unnamed_ = other.unnamed_;
    other.fd_ = -1;
    other.temporary_.clear();
    other.unnamed_ = false;
  }
  return *this;
}

DestinationDirectory DestinationDirectory::SharedCopy() const {
  DestinationDirectory copy;
  copy.dir_ = dir_;
  copy.fd_ = fd_;
  return copy;
}

void DestinationDirectory::Close() {
  // A named replacement never committed (the run ended on the way) goes too.
  DiscardReplacement();
  dir_.reset();
  fd_ = -1;
  temporary_.clear();
  unnamed_ = false;
}

DirectoryWalk DestinationDirectory::Open(const char* root, const char* below, bool make, DirectoryReuse* reuse) {
  Close();
  std::string host;
  if (root == nullptr || !ToHostPath(root, &host)) return DirectoryWalk::kBlocked;
  // The restore path itself is taken as the user named it, links and all,
  // once for a run that reuses its directories.
  std::shared_ptr<Opened> rootDir;
  if (reuse != nullptr && reuse->root_ && reuse->rootName_ == root) {
    rootDir = reuse->root_;
  } else {
    const int fd = OpenAt(AT_FDCWD, host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? DirectoryWalk::kMissing : DirectoryWalk::kBlocked;
    rootDir = std::make_shared<Opened>(fd, host);
    if (reuse != nullptr) {
      *reuse = DirectoryReuse();
      reuse->root_ = rootDir;
      reuse->rootName_ = root;
    }
  }
  // The host names below it; ".." counts as a link.
  std::vector<std::string> names;
  for (const std::string& part : Components(below)) {
    if (part.empty() || part == ".") continue;
    std::string name;
    if (part == ".." || !HostName(part, &name)) return part == ".." ? DirectoryWalk::kLink : DirectoryWalk::kBlocked;
    names.push_back(std::move(name));
  }
  std::string relative;
  for (const std::string& name : names) {
    if (!relative.empty()) relative += '/';
    relative += name;
  }
  const int rootFd = rootDir->fd;
  auto opened = [&](std::shared_ptr<Opened> dir) {
    fd_ = dir->fd;
    dir_ = std::move(dir);
    struct stat st;
    if (reuse != nullptr && !relative.empty() && fstat(fd_, &st) == 0) {
      reuse->last_ = dir_;
      reuse->relative_ = relative;
      reuse->device_ = st.st_dev;
      reuse->inode_ = st.st_ino;
    }
    return DirectoryWalk::kOpened;
  };
  if (relative.empty()) return opened(rootDir);
  // The directory of the entry before serves while the path still leads
  // to it, no link on its last part: one status call instead of a walk.
  if (reuse != nullptr && reuse->last_ && reuse->relative_ == relative) {
    struct stat st;
    if (fstatat(rootFd, relative.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
        st.st_dev == reuse->device_ && st.st_ino == reuse->inode_) {
      fd_ = reuse->last_->fd;
      dir_ = reuse->last_;
      return DirectoryWalk::kOpened;
    }
    reuse->last_.reset();
  }
  // Where every directory is there and none is a link, the kernel walks
  // the whole path at once; anything else is found out (and made) one
  // component at a time below.
  const int whole = OpenBeneath(rootFd, relative);
  if (whole >= 0) return opened(std::make_shared<Opened>(whole, host + '/' + relative));
  int fd = rootFd;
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
      if (fd != rootFd) close(fd);
      if (link) return DirectoryWalk::kLink;
      return error == ENOENT ? DirectoryWalk::kMissing : DirectoryWalk::kBlocked;
    }
    if (fd != rootFd) close(fd);
    fd = next;
    host += '/';
    host += name;
  }
  return opened(std::make_shared<Opened>(fd, std::move(host)));
}

bool DestinationDirectory::IsSameDirectoryAs(const char* windowsDirectory) const {
  std::string host;
  struct stat other, self;
  if (fd_ < 0 || windowsDirectory == nullptr || !ToHostPath(windowsDirectory, &host)) return false;
  // Device and inode together identify a directory, so two spellings of its path compare equal.
  if (stat(host.c_str(), &other) != 0 || fstat(fd_, &self) != 0) return false;
  return other.st_dev == self.st_dev && other.st_ino == self.st_ino;
}

// Returns kNothing also for a closed directory, a name that does not convert and any failed status
// call, not just for a free name.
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
  const FileHandle f = FileOpenExistingAt(fd_, host.c_str(), dir_->host + "/" + host, GENERIC_READ,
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

namespace {

// A name for a replacement that is unique in the process's run, tried
// until one is free.
std::string TemporaryName(uint32_t i) {
  static std::mutex counterMutex;
  static uint32_t counter = 0;
  static uint32_t start = 0;
  if (i == 0) {
    std::lock_guard<std::mutex> lock(counterMutex);
    if (counter == 0) counter = static_cast<uint32_t>(getpid()) * 7919u + static_cast<uint32_t>(time(nullptr));
    start = counter++;
  }
  char temporary[32];
  std::snprintf(temporary, sizeof temporary, ".TLBX%04X.TMP", ((start + i) % 0xFFFF) + 1);
  return temporary;
}

// Unnamed files are linked through /proc/self/fd; without it (or where the
// kernel has no O_TMPFILE) every replacement is created under a name.
std::atomic<bool> g_unnamed{true};

bool UnnamedFilesPossible() {
  static const bool possible = access("/proc/self/fd", X_OK) == 0;
  return possible && g_unnamed.load(std::memory_order_relaxed);
}

std::string FdLink(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The open file under name in dirfd: by its descriptor where the kernel
// lets the file's opener do that, else through /proc/self/fd (a walk
// through /proc for every file). An older kernel refuses the first way
// without CAP_DAC_READ_SEARCH (ENOENT): the second is then used from the
// first time it served.
std::atomic<bool> g_linkByDescriptor{true};

int LinkOpenFile(int fd, int dirfd, const char* name) {
  if (g_linkByDescriptor.load(std::memory_order_relaxed)) {
    if (linkat(fd, "", dirfd, name, AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT) return -1;
    if (linkat(AT_FDCWD, FdLink(fd).c_str(), dirfd, name, AT_SYMLINK_FOLLOW) != 0) return -1;
    g_linkByDescriptor.store(false, std::memory_order_relaxed);
    return 0;
  }
  return linkat(AT_FDCWD, FdLink(fd).c_str(), dirfd, name, AT_SYMLINK_FOLLOW);
}

}  // namespace

void SetUnnamedFilesForTesting(bool enabled) { g_unnamed.store(enabled, std::memory_order_relaxed); }

FileHandle DestinationDirectory::CreateReplacement(const char* name, bool unnamedOnly) {
  std::string host;
  if (fd_ < 0 || !HostName(name, &host)) {
    errno = ENOENT;
    return kInvalidFile;
  }
  temporary_.clear();
  unnamed_ = false;
  if (UnnamedFilesPossible() && !dir_->namedOnly.load(std::memory_order_relaxed)) {
    const std::string path = dir_->host + "/" + host;
    if (int error = FileFaultFor(FileOperation::kOpen, path)) {
      errno = error;
      return kInvalidFile;
    }
    // Nobody can open it before it has a name: it takes the mode a file
    // created by name gets.
    int fd = OpenAt(fd_, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
    if (fd >= 0) {
      unnamed_ = true;
      return AdoptNewFile(fd, path);
    }
    // vfat and other file systems without unnamed files say so.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return kInvalidFile;
    dir_->namedOnly.store(true, std::memory_order_relaxed);
  }
  if (unnamedOnly) {
    errno = EOPNOTSUPP;
    return kInvalidFile;
  }
  for (uint32_t i = 0; i < 0x10000; ++i) {
    const std::string temporary = TemporaryName(i);
    const std::string path = dir_->host + "/" + temporary;
    if (int error = FileFaultFor(FileOperation::kOpen, path)) {
      errno = error;
      return kInvalidFile;
    }
    int fd = OpenAt(fd_, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      temporary_ = temporary;
      return AdoptNewFile(fd, path);
    }
    if (errno != EEXIST) return kInvalidFile;
  }
  errno = EEXIST;
  return kInvalidFile;
}

bool DestinationDirectory::SetOrdinaryMode(FileHandle replacement) const {
  if (unnamed_) return true;  // created with it
  const int fd = DescriptorOfFile(replacement);
  return fd >= 0 && fchmod(fd, 0666 & ~CurrentUmask()) == 0;
}

bool DestinationDirectory::SetReplacementAttributes(FileHandle replacement, const char* name,
                                                    uint32_t attributes) const {
  std::string host;
  const int fd = DescriptorOfFile(replacement);
  if (fd < 0 || fd_ < 0 || !HostName(name, &host)) return false;
  // Made exclusively by CreateReplacement: it has no extended attribute yet.
  return SetDescriptorAttributes(fd, dir_->host + "/" + host, attributes, true);
}

bool DestinationDirectory::SetReplacementBits(FileHandle replacement, uint32_t attributes, HostStat* st) const {
  const int fd = DescriptorOfFile(replacement);
  return fd >= 0 && SetDescriptorBits(fd, attributes, true, st);
}

bool DestinationDirectory::RecordReplacementAttributes(const char* name, const HostStat& st,
                                                       uint32_t attributes) const {
  std::string host;
  if (fd_ < 0 || !HostName(name, &host)) return false;
  return RecordDescriptorAttributes(dir_->host + "/" + host, st, attributes);
}

bool DestinationDirectory::LinkTemporary(int fd) {
  for (uint32_t i = 0; i < 0x10000; ++i) {
    const std::string temporary = TemporaryName(i);
    if (LinkOpenFile(fd, fd_, temporary.c_str()) == 0) {
      temporary_ = temporary;
      unnamed_ = false;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

DestinationDirectory::Commit DestinationDirectory::CommitReplacement(const char* name, FileHandle replacement) {
  std::string host;
  const int fd = DescriptorOfFile(replacement);
  if (fd_ < 0 || fd < 0 || (!unnamed_ && temporary_.empty()) || !HostName(name, &host)) {
    FileClose(replacement);
    DiscardReplacement();
    errno = ENOENT;
    return Commit::kNameFailed;
  }
  const std::string target = dir_->host + "/" + host;
  int error = FileFaultFor(FileOperation::kRename, dir_->host + "/" + (unnamed_ ? host : temporary_), target);
  if (error == 0 && unnamed_) {
    // Where nothing stands at the name, the file takes it at once; its
    // close then decides, and a failed one takes the name back.
    if (LinkOpenFile(fd, fd_, host.c_str()) == 0) {
      unnamed_ = false;
      if (FileClose(replacement) != 0) {
        error = LastError();
        unlinkat(fd_, host.c_str(), 0);
        errno = error;
        return Commit::kCloseFailed;
      }
      return Commit::kDone;
    }
    // Something stands there: the file is renamed over it, as a named one.
    if (errno != EEXIST || !LinkTemporary(fd)) error = errno;
  }
  if (error != 0) {
    FileClose(replacement);
    DiscardReplacement();
    errno = error;
    return Commit::kNameFailed;
  }
  if (FileClose(replacement) != 0) {
    error = LastError();
    DiscardReplacement();
    errno = error;
    return Commit::kCloseFailed;
  }
  if (renameat(fd_, temporary_.c_str(), fd_, host.c_str()) != 0) {
    error = errno;
    DiscardReplacement();
    errno = error;
    return Commit::kNameFailed;
  }
  temporary_.clear();
  return Commit::kDone;
}

void DestinationDirectory::DiscardReplacement() {
  if (fd_ >= 0 && !temporary_.empty()) unlinkat(fd_, temporary_.c_str(), 0);
  temporary_.clear();
  unnamed_ = false;
}
