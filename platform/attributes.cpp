#include "platform/attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <atomic>
#include <cerrno>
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

// The two ways to reach a file: by name or by open descriptor.
struct Target {
  const char* path;  // null: use fd
  int fd;

  ssize_t GetX(char* buffer, size_t size) const {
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

// hostPath: the name the file was reached through, for the archive state.
bool Apply(const Target& t, const std::string& hostPath, const HostStat& st, uint32_t attributes,
           bool knownNone = false) {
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
  if (!makingWritable && wanted != mode && t.Chmod(wanted) != 0) return false;
  if (directory || !S_ISREG(st.mode)) return true;
  if (attributes & FILE_ATTRIBUTE_ARCHIVE) return ArchiveSet(st.device, st.inode);
  return ArchiveClear(st.device, st.inode, st.mtimeNanoseconds, st.size, hostPath);
}

}  // namespace

uint32_t AttributesOfHost(const std::string& hostPath, const HostStat& st, bool freshArchive) {
  uint32_t a = 0;
  if (S_ISDIR(st.mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  a |= XattrBits(Target{hostPath.c_str(), -1});
  if (S_ISREG(st.mode) && !ArchiveCleared(st.device, st.inode, st.mtimeNanoseconds, st.size, hostPath, freshArchive))
    a |= FILE_ATTRIBUTE_ARCHIVE;
  return a == 0 ? FILE_ATTRIBUTE_NORMAL : a;
}

bool SetDescriptorAttributes(int fd, const std::string& hostPath, uint32_t attributes,
                             bool withoutExtendedAttribute) {
  HostStat st;
  if (!HostStatAt(fd, "", true, &st)) return false;
  return Apply(Target{nullptr, fd}, hostPath, st, attributes, withoutExtendedAttribute);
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
