#include "platform/attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/archive_state.h"
#include "platform/host_attributes.h"
#include "platform/path.h"

namespace {

constexpr const char* kAttributeName = "user.tallybox";
constexpr uint32_t kXattrBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

std::atomic<bool> g_xattrEnabled{true};

// The extended attribute holds letters: H hidden, S system.
uint32_t ParseFlags(const char* value, ssize_t n) {
  uint32_t bits = 0;
  for (ssize_t i = 0; i < n; ++i) {
    if (value[i] == 'H' || value[i] == 'h') bits |= FILE_ATTRIBUTE_HIDDEN;
    if (value[i] == 'S' || value[i] == 's') bits |= FILE_ATTRIBUTE_SYSTEM;
  }
  return bits;
}

std::string FormatFlags(uint32_t bits) {
  std::string s;
  if (bits & FILE_ATTRIBUTE_HIDDEN) s += 'H';
  if (bits & FILE_ATTRIBUTE_SYSTEM) s += 'S';
  return s;
}

// getxattrat (Linux 6.13): the attribute of a name in a directory given by
// descriptor, without walking the full path again. Kernels without it say
// ENOSYS once; the full path serves from then on.
#if defined(__x86_64__) || defined(__aarch64__)
constexpr long kGetXattrAt = 464;
#else
constexpr long kGetXattrAt = -1;
#endif
std::atomic<bool> g_haveGetXattrAt{kGetXattrAt >= 0};

struct XattrArgs {
  uint64_t value;
  uint32_t size;
  uint32_t flags;
};

ssize_t GetXattrAt(int dirFd, const char* name, const char* fullPath, char* buffer, size_t size) {
  if (g_haveGetXattrAt.load(std::memory_order_relaxed)) {
    XattrArgs args{reinterpret_cast<uintptr_t>(buffer), static_cast<uint32_t>(size), 0};
    long r = syscall(kGetXattrAt, dirFd, name, 0, kAttributeName, &args, sizeof args);
    if (r >= 0 || (errno != ENOSYS && errno != EPERM)) return r;
    // A filter refusing calls it does not know says EPERM: only this call
    // goes by path then.
    if (errno == ENOSYS) g_haveGetXattrAt.store(false, std::memory_order_relaxed);
  }
  return getxattr(fullPath, kAttributeName, buffer, size);
}

// The ways to reach a file: by name, by open descriptor, or (for reading)
// by a name in an open directory.
struct Target {
  const char* path;  // null: use fd
  int fd;
  const char* nameInFd = nullptr;  // with path and fd: path's last part, fd its directory

  ssize_t GetX(char* buffer, size_t size) const {
    if (path && nameInFd) return GetXattrAt(fd, nameInFd, path, buffer, size);
    return path ? getxattr(path, kAttributeName, buffer, size) : fgetxattr(fd, kAttributeName, buffer, size);
  }
  int SetX(const std::string& value) const {
    return path ? setxattr(path, kAttributeName, value.data(), value.size(), 0)
                : fsetxattr(fd, kAttributeName, value.data(), value.size(), 0);
  }
  int RemoveX() const { return path ? removexattr(path, kAttributeName) : fremovexattr(fd, kAttributeName); }
  int Chmod(mode_t mode) const { return path ? chmod(path, mode) : fchmod(fd, mode); }
};

uint32_t XattrBits(const Target& t) {
  if (!g_xattrEnabled) return 0;
  char value[16];
  ssize_t n = t.GetX(value, sizeof value);
  if (n < 0 && errno == ERANGE) return 0;
  return n > 0 ? ParseFlags(value, n) : 0;
}

bool Unsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS; }

bool SetXattrBits(const Target& t, uint32_t wanted, bool knownNone) {
  if (!g_xattrEnabled) return true;
  if ((knownNone ? 0 : XattrBits(t)) == wanted) return true;
  int r = wanted == 0 ? t.RemoveX() : t.SetX(FormatFlags(wanted));
  if (r == 0 || Unsupported(errno) || (wanted == 0 && errno == ENODATA)) return true;
  return false;
}

// The archive state's record of a regular file whose attributes were set.
bool RecordArchive(const std::string& hostPath, const HostStat& st, uint32_t attributes) {
  if (!S_ISREG(st.mode)) return true;
  if (attributes & FILE_ATTRIBUTE_ARCHIVE) return ArchiveSet(st.device, st.inode);
  return ArchiveClear(st.device, st.inode, st.mtimeNanoseconds, st.size, hostPath);
}

// The mode and the extended attribute of the file; nothing recorded.
bool ApplyBits(const Target& t, const HostStat& st, uint32_t attributes, bool knownNone) {
  bool directory = S_ISDIR(st.mode);
  // A directory keeps its write bits: read-only means little there on
  // Windows, and much here.
  mode_t mode = st.mode & 07777;
  mode_t wanted = mode;
  if (!directory) {
    if (attributes & FILE_ATTRIBUTE_READONLY)
      wanted &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
    else if (!(mode & S_IWUSR))
      wanted |= S_IWUSR;
  }
  bool makingWritable = (wanted & S_IWUSR) && !(mode & S_IWUSR);
  // Changing the extended attribute needs write permission, so it goes
  // after a file becomes writable and before it becomes read-only.
  if (makingWritable && t.Chmod(wanted) != 0) return false;
  if (!SetXattrBits(t, attributes & kXattrBits, knownNone)) return false;
  return makingWritable || wanted == mode || t.Chmod(wanted) == 0;
}

// hostPath: the name the file was reached through, for the archive state.
bool Apply(const Target& t, const std::string& hostPath, const HostStat& st, uint32_t attributes,
           bool knownNone = false) {
  return ApplyBits(t, st, attributes, knownNone) && RecordArchive(hostPath, st, attributes);
}

}  // namespace

namespace {

uint32_t AttributesOf(const Target& t, const std::string& hostPath, const HostStat& st, bool freshArchive) {
  uint32_t a = 0;
  if (S_ISDIR(st.mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  a |= XattrBits(t);
  if (S_ISREG(st.mode) && !ArchiveCleared(st.device, st.inode, st.mtimeNanoseconds, st.size, hostPath, freshArchive))
    a |= FILE_ATTRIBUTE_ARCHIVE;
  return a == 0 ? FILE_ATTRIBUTE_NORMAL : a;
}

}  // namespace

uint32_t AttributesOfHost(const std::string& hostPath, const HostStat& st, bool freshArchive) {
  return AttributesOf(Target{hostPath.c_str(), -1}, hostPath, st, freshArchive);
}

uint32_t AttributesOfHostAt(int dirFd, const char* name, const std::string& hostPath, const HostStat& st,
                            bool freshArchive) {
  return AttributesOf(Target{hostPath.c_str(), dirFd, name}, hostPath, st, freshArchive);
}

uint32_t KeptAttributesOfDescriptor(int fd, uint32_t mode) {
  uint32_t a = (mode & S_IWUSR) ? 0 : FILE_ATTRIBUTE_READONLY;
  a |= XattrBits(Target{nullptr, fd});
  return a & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

bool SetDescriptorAttributes(int fd, const std::string& hostPath, uint32_t attributes,
                             bool withoutExtendedAttribute) {
  HostStat st;
  if (!HostStatAt(fd, "", true, &st)) return false;
  return Apply(Target{nullptr, fd}, hostPath, st, attributes, withoutExtendedAttribute);
}

bool SetDescriptorBits(int fd, uint32_t attributes, bool withoutExtendedAttribute, HostStat* st) {
  return HostStatAt(fd, "", true, st) && ApplyBits(Target{nullptr, fd}, *st, attributes, withoutExtendedAttribute);
}

bool RecordDescriptorAttributes(const std::string& hostPath, const HostStat& st, uint32_t attributes) {
  return RecordArchive(hostPath, st, attributes);
}

uint32_t GetFileAttributes(const char* name) {
  std::string host;
  HostStat st;
  if (name == nullptr || !ToHostPath(name, &host) || !HostStatAt(AT_FDCWD, host.c_str(), true, &st))
    return kInvalidFileAttributes;
  return AttributesOfHost(host, st);
}

bool SetFileAttributes(const char* name, uint32_t attributes) {
  std::string host;
  HostStat st;
  if (name == nullptr || !ToHostPath(name, &host) || !HostStatAt(AT_FDCWD, host.c_str(), true, &st)) return false;
  return Apply(Target{host.c_str(), -1}, host, st, attributes);
}

void ResetArchiveStateCache() { ArchiveStateForget(); }

bool FlushArchiveState() { return ArchiveStateFlush(); }

void SetExtendedAttributesForTesting(bool enabled) { g_xattrEnabled = enabled; }
