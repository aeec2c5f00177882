#include "platform/source_tree.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/code_page.h"
#include "platform/host_path.h"
#include "platform/open_files.h"
#include "platform/path.h"

namespace {

// Whether openat2 is missing (old kernels; some sandboxes refuse it).
std::atomic<bool> g_openat2Missing{false};

// The directory at relative (components separated by '/', "" for the root
// itself) beneath root, no component a link; -1 with errno (ELOOP for a
// link) on failure.
int OpenBeneath(int root, const std::string& relative) {
  if (relative.empty()) return fcntl(root, F_DUPFD_CLOEXEC, 0);
  if (!g_openat2Missing.load(std::memory_order_relaxed)) {
    struct open_how how;
    std::memset(&how, 0, sizeof how);
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
    for (;;) {
      const long fd = syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
      if (fd >= 0) return static_cast<int>(fd);
      if (errno == EINTR || errno == EAGAIN) continue;
      if (errno != ENOSYS && errno != EPERM && errno != E2BIG) return -1;
      g_openat2Missing.store(true, std::memory_order_relaxed);
      break;
    }
  }
  return OpenBeneathByComponents(root, relative);
}

}  // namespace

int OpenBeneathByComponents(int root, const std::string& relative) {
  int at = root;
  size_t begin = 0;
  while (begin < relative.size()) {
    size_t end = relative.find('/', begin);
    if (end == std::string::npos) end = relative.size();
    const std::string name = relative.substr(begin, end - begin);
    int fd = -1;
    if (name.empty() || name == "." || name == "..") {
      errno = EXDEV;
    } else {
      do {
        fd = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      } while (fd < 0 && errno == EINTR);
      // Whatever a link at the name made open say, it is a link.
      if (fd < 0 && errno != ELOOP) {
        const int error = errno;
        struct stat st;
        errno = fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode) ? ELOOP : error;
      }
    }
    const int error = errno;
    if (at != root) close(at);
    if (fd < 0) {
      errno = error;
      return -1;
    }
    at = fd;
    begin = end + 1;
  }
  return at == root ? fcntl(root, F_DUPFD_CLOEXEC, 0) : at;
}

namespace {

// The normal host form of a Windows path.
bool HostForm(const char* path, std::string* host) {
  if (path == nullptr || !ToHostPath(path, host)) return false;
  *host = NormalHostPath(*host);
  return !host->empty();
}

// name (a path's last part) as a name in a host directory: no separator,
// not "." or "..", converted whole; false otherwise.
bool PlainHostName(const char* name, std::string* host) {
  if (*name == '\0') return false;
  for (const char* p = name; *p;) {
    const char* next = CharNext(p);
    if ((*p == '\\' || *p == '/') && next == p + 1) return false;
    p = next;
  }
  return AnsiToHost(name, host) && !host->empty() && host->find('/') == std::string::npos && *host != "." &&
         *host != "..";
}

}  // namespace

SourceTree::SourceTree(const char* rootPath) {
  if (!HostForm(rootPath, &host_)) {
    error_ = ENOENT;
    return;
  }
  do {
    fd_ = open(host_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) error_ = errno;
  if (host_.back() != '/') host_ += '/';
}

SourceTree::~SourceTree() {
  if (fd_ >= 0) close(fd_);
}

SourceCursor::SourceCursor(std::shared_ptr<const SourceTree> tree) : tree_(std::move(tree)) {}

SourceCursor::~SourceCursor() { Forget(); }

void SourceCursor::Forget() {
  if (dirFd_ >= 0) close(dirFd_);
  dirFd_ = -1;
  directory_.clear();
}

int SourceCursor::EnterDirectory(const std::string& relative) {
  if (dirFd_ >= 0 && directory_ == relative) return 0;
  Forget();
  const int fd = OpenBeneath(tree_->fd_, relative);
  if (fd < 0) return errno;
  dirFd_ = fd;
  directory_ = relative;
  return 0;
}

bool SourceCursor::HostFormOf(const char* path, std::string* host) {
  // The files of a directory come one after another: only the name of
  // each is converted. Resolving a full path works part by part, and a
  // plain last part is taken as it is, so the result is the same.
  std::string name;
  const size_t length = windowsDirectory_.size();
  if (length > 0 && path != nullptr && std::strncmp(path, windowsDirectory_.c_str(), length) == 0 &&
      PlainHostName(path + length, &name)) {
    *host = hostDirectory_ + name;
    return true;
  }
  windowsDirectory_.clear();
  hostDirectory_.clear();
  if (!HostForm(path, host)) return false;
  // Where this path ends in a plain name, its directory serves the next.
  const char* last = nullptr;
  for (const char* p = path; *p;) {
    const char* next = CharNext(p);
    if (*p == '\\' && next == p + 1) last = p;
    p = next;
  }
  const size_t slash = host->rfind('/');
  const bool driveAbsolute = path[0] != '\0' && path[1] == ':' && path[2] == '\\';
  if (driveAbsolute && last != nullptr && slash != std::string::npos && PlainHostName(last + 1, &name) &&
      host->compare(slash + 1, std::string::npos, name) == 0) {
    windowsDirectory_.assign(path, static_cast<size_t>(last + 1 - path));
    hostDirectory_.assign(*host, 0, slash + 1);
  }
  return true;
}

FileHandle SourceCursor::OpenFile(const char* path, uint32_t flags) {
  if (!tree_ && path != nullptr && path[0] != '\0' && path[1] == ':') {
    const char driveRoot[4] = {path[0], ':', '\\', '\0'};
    tree_ = std::make_shared<const SourceTree>(driveRoot);
  }
  std::string host;
  if (!tree_ || !HostFormOf(path, &host)) return FailedOpen(ENOENT);
  if (!tree_->Ready()) return FailedOpen(tree_->error_);
  const std::string& root = tree_->host_;
  if (host.size() <= root.size() || host.compare(0, root.size(), root) != 0) return FailedOpen(EXDEV);
  const size_t slash = host.rfind('/');
  const std::string relative = slash > root.size() ? host.substr(root.size(), slash - root.size()) : "";
  if (const int error = EnterDirectory(relative)) return FailedOpen(error);
  return FileOpenExistingAt(dirFd_, host.c_str() + slash + 1, host, GENERIC_READ, FILE_SHARE_READ,
                            flags | FILE_FLAG_NO_FOLLOW);
}
