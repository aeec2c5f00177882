/*
 * Provides Windows-style file calls on Linux descriptors, turning names into host paths and
 * reporting errors as errno values through LastError. FileOpen runs through TranslateFlags,
 * OpenDescriptor, CheckAndLock and Register, which enters the descriptor in a table guarded by one
 * mutex; later calls find the handle's path, write-behind buffer and first read error there.
 * Writes may gather in that buffer, so calls that depend on the file position or size send them
 * first. FileClose takes the entry out, sends what is left and may be the first to report a write
 * error, so its result matters.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/archive_state.h"
#include "platform/attributes.h"
#include "platform/code_page.h"
#include "platform/file_faults.h"
#include "platform/file_time.h"
#include "platform/host_path.h"
#include "platform/path.h"
#include "platform/host_attributes.h"
#include "platform/open_files.h"
#include "platform/stat_times.h"
#include "platform/write_behind.h"

namespace {

// Per thread, so a failure on one thread does not hide another's. A successful call leaves the old
// value standing: it means something only right after a call that failed.
thread_local int t_lastError = 0;

// CheckAndLock compares sizes with this: a file of 131072 bytes gets no sequential advice, one of
// 131073 does.
constexpr off_t kDefaultReadAhead = 128 * 1024;

// Host paths of the open files, for messages, and their write-behind
// buffers.
struct OpenFile {
  // FileHostPath hands out a pointer into this string, so it must not change while the handle is
  // open.
  std::string host;
  // Null unless the handle was opened for writing with FILE_FLAG_WRITE_BEHIND and without append.
  std::unique_ptr<WriteBehind> behind;
  bool created = false;  // by this open, and no hidden or system bits set since
  int readError = 0;     // the first error a read met
};
// Guards the table, not the buffers in it: BehindOf returns a plain pointer that is used after the
// lock is released. A handle must therefore not be closed while another call on it is running.
std::mutex g_namesMutex;
// Built on first use, so it does not depend on the order in which static objects of other files
// are set up. The key is the bare descriptor, not the handle.
std::unordered_map<int, OpenFile>& Names() {
  static std::unordered_map<int, OpenFile> names;
  return names;
}
// Open handles with a write-behind buffer; while there are none, no call
// looks one up.
std::atomic<int> g_behindCount{0};

// A handle is the descriptor plus one, so that 0 never names a file.
inline int Fd(FileHandle f) { return IsOpenFile(f) ? static_cast<int>(f - 1) : -1; }

// Null means that writes go straight to the descriptor. The relaxed count is enough because a
// thread that opened a buffered handle sees its own increment.
WriteBehind* BehindOf(int fd) {
  if (fd < 0 || g_behindCount.load(std::memory_order_relaxed) == 0) return nullptr;
  std::lock_guard<std::mutex> lock(g_namesMutex);
  auto it = Names().find(fd);
  return it == Names().end() ? nullptr : it->second.behind.get();
}

// Gathered writes reach the file before anything else is done with it.
bool SendGathered(int fd) {
  // With no buffer there is nothing to send, which counts as success. On failure the reason is
  // already in LastError, so callers just return their own failure value.
  WriteBehind* behind = BehindOf(fd);
  if (behind == nullptr) return true;
  int error = behind->Flush();
  if (error != 0) t_lastError = error;
  return error == 0;
}

// Returns false so that a caller can record the error and leave in one statement. It does not
// touch errno, which FileWrite still reads afterwards.
bool Fail(int error) {
  t_lastError = error;
  return false;
}

// A null name and one that has no host path both count as a file that does not exist.
bool HostOf(const char* name, std::string* host) {
  if (name == nullptr || !ToHostPath(name, host)) return Fail(ENOENT);
  return true;
}

}  // namespace

namespace {

// What open(2) is asked for.
struct OpenRequest {
  int oflags = 0;
  bool write = false;
  bool truncate = false;  // done after the lock is held, so a refused opener changes nothing
  uint32_t disposition = 0;
  uint32_t flags = 0;
};

// Works out the open(2) flags without touching the file. For example, read and write access with
// CREATE_ALWAYS gives O_RDWR, O_CREAT and O_NOFOLLOW besides the two flags set for all opens, and
// truncate is set instead of using O_TRUNC.
bool TranslateFlags(uint32_t access, uint32_t disposition, uint32_t flags, OpenRequest* r) {
  r->write = (access & GENERIC_WRITE) != 0;
  const bool read = (access & GENERIC_READ) != 0;
  r->disposition = disposition;
  r->flags = flags;
  // Without O_NONBLOCK, opening a FIFO would wait for its other end. This way the open returns at
  // once and CheckAndLock can turn down what is no regular file.
  int oflags = O_CLOEXEC | O_NONBLOCK;
  oflags |= r->write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY;
  if (flags & FILE_FLAG_APPEND_ONLY) oflags |= O_APPEND;
  if (flags & FILE_FLAG_NO_FOLLOW) oflags |= O_NOFOLLOW;
  switch (disposition) {
    case CREATE_NEW:
      oflags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      // O_NOFOLLOW makes a link at the name fail with ELOOP, which is the sign OpenDescriptor
      // waits for to replace the link.
      oflags |= O_CREAT | O_NOFOLLOW;
      r->truncate = true;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      oflags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      r->truncate = true;
      break;
    default:
      return Fail(EINVAL);
  }
  // ftruncate needs a descriptor open for writing. Refusing here, before the open, means a
  // read-only CREATE_ALWAYS leaves no new file behind.
  if (r->truncate && !r->write) return Fail(EACCES);
  r->oflags = oflags;
  return true;
}

int OpenRetrying(const std::string& host, int oflags, mode_t mode) {
  int fd;
  do {
    fd = open(host.c_str(), oflags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The descriptor, or -1 with the error kept. A new name is first created
// exclusively: such a file is known to be regular, empty and without
// extended attributes, and no FIFO opens this way, so it needs neither
// O_NONBLOCK nor a status call (*created tells).
int OpenDescriptor(const std::string& host, const OpenRequest& r, bool* created) {
  *created = false;
  // Matters only when the open creates the file; the umask is still taken off.
  const mode_t mode = (r.flags & FILE_FLAG_OWNER_ONLY) ? 0600 : 0666;
  // A link refused on purpose keeps its own error, so the caller can tell
  // it from a file it may not open.
  const bool keepLoop = (r.flags & FILE_FLAG_NO_FOLLOW) != 0;
  int fd = -1;
  if (r.oflags & O_CREAT) {
    // O_EXCL fails with EEXIST on a link too, even a dangling one, so O_NOFOLLOW is not needed for
    // this attempt.
    fd = OpenRetrying(host, (r.oflags & ~(O_NONBLOCK | O_NOFOLLOW)) | O_EXCL, mode);
    if (fd >= 0) {
      *created = true;
      return fd;
    }
    // For CREATE_ALWAYS and OPEN_ALWAYS, EEXIST only says that the file is already there, and the
    // second open below takes it. For CREATE_NEW it is the answer.
    if (errno != EEXIST || r.disposition == CREATE_NEW) {
      Fail(errno == ELOOP && !keepLoop ? EACCES : errno);
      return -1;
    }
  }
  // O_CREAT stays in the flags, so a file deleted since the first attempt is made here. *created
  // remains false then, which only costs CheckAndLock a status call.
  fd = OpenRetrying(host, r.oflags & ~O_EXCL, mode);
  if (fd < 0 && errno == ELOOP && r.disposition == CREATE_ALWAYS) {
    // A link at the name is replaced, never written through.
    struct stat st;
    // ELOOP can also come from links earlier in the path. Only a link at the last part is removed.
    if (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      if (unlink(host.c_str()) != 0) {
        Fail(errno);
        return -1;
      }
      // The flags still hold O_NOFOLLOW, so a link that has reappeared at the name is refused
      // rather than followed.
      fd = OpenRetrying(host, r.oflags, mode);
    } else {
      // lstat may have changed errno; the error to report is the one from the open.
      errno = ELOOP;
    }
  }
  if (fd < 0) Fail(errno == ELOOP && !keepLoop ? EACCES : errno);
  return fd;
}

// Checks what was opened, takes the lock for "no sharing" and truncates;
// false with the error kept (the descriptor is then still open).
bool CheckAndLock(int fd, const OpenRequest& r, uint32_t sharing, bool created) {
  // The order counts: the type is checked before the lock, and the lock is held before truncation,
  // so a refused opener leaves the contents alone.
  struct stat st;
  if (created) {
    // Mode and size are the only fields read below. The size of 0 also skips the truncation.
    st.st_mode = S_IFREG;
    st.st_size = 0;
  } else if (fstat(fd, &st) != 0) {
    return Fail(errno);
  }
  if (S_ISDIR(st.st_mode)) {
    // A directory can be opened only for reading, and only when the caller asks for it with
    // FILE_FLAG_BACKUP_SEMANTICS.
    if (r.write || !(r.flags & FILE_FLAG_BACKUP_SEMANTICS)) return Fail(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    return Fail(EACCES);
  }
  // The lock is advisory and keeps out only openers that also pass a sharing of 0; one that allows
  // sharing takes no lock and is not held back. It ends when the descriptor is closed.
  if (sharing == 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) return Fail(EBUSY);
  if (r.truncate && st.st_size != 0 && ftruncate(fd, 0) != 0) return Fail(errno);
  if (!created) {
    // Clears O_NONBLOCK; O_APPEND is the only other status flag in play.
    // A regular file read is never held up by it, so a source of a backup
    // is spared the call.
    if (r.write || !S_ISREG(st.st_mode)) fcntl(fd, F_SETFL, r.oflags & O_APPEND);
    // Smaller files are read whole by the default read-ahead anyway.
    if ((r.flags & FILE_FLAG_SEQUENTIAL_SCAN) && !r.truncate && st.st_size > kDefaultReadAhead)
      posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  return true;
}

// Takes over the descriptor; from here on FileClose is what closes it. Descriptor 5 becomes handle
// 6.
FileHandle Register(int fd, std::string host, const OpenRequest& r, bool created) {
  std::lock_guard<std::mutex> lock(g_namesMutex);
  OpenFile& open = Names()[fd];
  open.host = std::move(host);
  open.created = created;
  // Append handles get no buffer even when the flag asks for one; their writes go directly to
  // write(2).
  if (r.write && (r.flags & FILE_FLAG_WRITE_BEHIND) && !(r.oflags & O_APPEND)) {
    open.behind = std::make_unique<WriteBehind>(fd);
    g_behindCount.fetch_add(1, std::memory_order_relaxed);
  }
  return static_cast<FileHandle>(fd) + 1;
}

// A failed read: kept as the handle's first read error, and as LastError.
void ReadFailed(int fd, int error) {
  t_lastError = error;
  std::lock_guard<std::mutex> lock(g_namesMutex);
  auto it = Names().find(fd);
  if (it != Names().end() && it->second.readError == 0) it->second.readError = error;
}

// The error a fault set by a test gives this call on an open file, or 0.
int FaultOn(FileOperation operation, int fd) {
  // Spares ordinary runs the lock and the copy of the path on each read and write.
  if (!AnyFileFaultSet()) return 0;
  std::string host;
  {
    // The path is copied so that FileFaultFor runs without the table's mutex.
    std::lock_guard<std::mutex> lock(g_namesMutex);
    auto it = Names().find(fd);
    if (it != Names().end()) host = it->second.host;
  }
  return FileFaultFor(operation, host);
}

}  // namespace

FileHandle FileOpen(const char* name, uint32_t access, uint32_t sharing, uint32_t disposition, uint32_t flags) {
  std::string host;
  OpenRequest request;
  if (!HostOf(name, &host) || !TranslateFlags(access, disposition, flags, &request)) return kInvalidFile;
  // Asked before the real open, so a simulated failure neither creates nor truncates anything.
  if (int error = FileFaultFor(FileOperation::kOpen, host)) {
    Fail(error);
    return kInvalidFile;
  }
  bool created = false;
  const int fd = OpenDescriptor(host, request, &created);
  if (fd < 0) return kInvalidFile;
  if (!CheckAndLock(fd, request, sharing, created)) {
    const int error = t_lastError;
    // CheckAndLock leaves the descriptor open when it fails, and it is not in the table yet, so it
    // has to be closed here.
    close(fd);
    Fail(error);
    return kInvalidFile;
  }
  return Register(fd, std::move(host), request, created);
}

// Opens name relative to the directory descriptor. hostPath is not used to reach the file, only
// for fault checks and as the path kept with the handle, so the caller must make the two agree. It
// cannot create a file.
FileHandle FileOpenExistingAt(int directory, const char* name, std::string hostPath, uint32_t access,
                              uint32_t sharing, uint32_t flags) {
  OpenRequest request;
  if (!TranslateFlags(access, OPEN_EXISTING, flags, &request)) return kInvalidFile;
  if (int error = FileFaultFor(FileOperation::kOpen, hostPath)) {
    Fail(error);
    return kInvalidFile;
  }
  int fd;
  do {
    fd = openat(directory, name, request.oflags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    Fail(errno == ELOOP && !(flags & FILE_FLAG_NO_FOLLOW) ? EACCES : errno);
    return kInvalidFile;
  }
  if (!CheckAndLock(fd, request, sharing, false)) {
    const int error = t_lastError;
    close(fd);
    Fail(error);
    return kInvalidFile;
  }
  return Register(fd, std::move(hostPath), request, false);
}

// Lets code that fails before reaching an open report it the way FileOpen does, through LastError
// and kInvalidFile.
FileHandle FailedOpen(int error) {
  Fail(error);
  return kInvalidFile;
}

// The descriptor is only lent and the handle goes on owning it. Work done through it bypasses the
// write-behind buffer.
int DescriptorOfFile(FileHandle f) { return Fd(f); }

// Takes ownership of a descriptor the caller has just created. It is entered as created, so the
// caller vouches for an empty file without extended attributes. No lock is taken and writes are
// not gathered.
FileHandle AdoptNewFile(int fd, std::string hostPath) {
  OpenRequest request;
  request.write = true;
  request.oflags = O_RDWR;
  return Register(fd, std::move(hostPath), request, true);
}

int FileClose(FileHandle f) {
  int fd = Fd(f);
  if (fd < 0) return EBADF;
  // Looked up first because it needs the path in the table entry, which is erased below. It is
  // reported only if the real close found no error.
  const int fault = FaultOn(FileOperation::kClose, fd);
  // Declared outside the locked block so that the final flush, which may be slow, does not hold up
  // other threads' files.
  std::unique_ptr<WriteBehind> behind;
  {
    std::lock_guard<std::mutex> lock(g_namesMutex);
    auto it = Names().find(fd);
    if (it != Names().end()) {
      behind = std::move(it->second.behind);
      // The entry must go before close(fd): the kernel may give the same number to another thread
      // at once, and its Register would then meet the old entry.
      Names().erase(it);
    }
  }
  int error = 0;
  if (behind) {
    g_behindCount.fetch_sub(1, std::memory_order_relaxed);
    error = behind->Flush();
  }
  // EINTR is not retried, since Linux has already released the descriptor and a second close could
  // hit someone else's. An error from the flush takes precedence over one from close.
  if (close(fd) != 0 && errno != EINTR && error == 0) error = errno;
  if (error == 0) error = fault;
  if (error != 0) t_lastError = error;
  return error;
}

namespace {

// n bytes, fewer only at the end of the file; from the file position, or
// from *at without moving it. -1 on failure.
int32_t ReadToEnd(int fd, char* p, uint32_t n, const uint64_t* at) {
  if (int error = FaultOn(FileOperation::kRead, fd)) {
    ReadFailed(fd, error);
    return -1;
  }
  // read may return less than asked before the end. For 100 bytes, results of 60 and 40 give 100,
  // while 60 and then 0 give 60. An error gives -1 even after some bytes have arrived.
  uint32_t done = 0;
  while (done < n) {
    const ssize_t r = at ? pread(fd, p + done, n - done, static_cast<off_t>(*at + done)) : read(fd, p + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      ReadFailed(fd, errno);
      return -1;
    }
    if (r == 0) break;
    done += static_cast<uint32_t>(r);
  }
  return static_cast<int32_t>(done);
}

}  // namespace

int32_t FileRead(FileHandle f, void* buffer, uint32_t n) {
  int fd = Fd(f);
  if (fd < 0) {
    Fail(EBADF);
    return -1;
  }
  // Keeps the count within int32_t, so a large read cannot look like the -1 of a failure.
  if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
  if (!SendGathered(fd)) return -1;
  return ReadToEnd(fd, static_cast<char*>(buffer), n, nullptr);
}

// Returns the bytes taken. A full disk shows as a short count, possibly 0, with ENOSPC in
// LastError; -1 stands for other errors met before anything was written.
int32_t FileWrite(FileHandle f, const void* data, uint32_t n) {
  int fd = Fd(f);
  if (fd < 0) {
    Fail(EBADF);
    return -1;
  }
  if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
  if (int error = FaultOn(FileOperation::kWrite, fd)) {
    Fail(error);
    if (WriteBehind* behind = BehindOf(fd)) {
      // The buffer is given the error as well, as it would have met a real one itself.
      behind->Keep(error);
      return -1;
    }
    // Mirrors the loop below, where a full disk or a file grown too large gives a count of 0
    // rather than -1.
    return error == ENOSPC || error == EFBIG ? 0 : -1;
  }
  if (WriteBehind* behind = BehindOf(fd)) {
    int64_t r = behind->Write(data, n);
    if (r != static_cast<int64_t>(n)) Fail(errno);
    return static_cast<int32_t>(r);
  }
  const char* p = static_cast<const char*>(data);
  uint32_t done = 0;
  while (done < n) {
    ssize_t w = write(fd, p + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      // If 4096 of 10000 bytes are written before an error, the result is 4096 and LastError tells
      // why. An I/O error on the first write gives -1.
      if (done == 0 && errno != ENOSPC && errno != EFBIG) return -1;
      break;
    }
    // A write that takes nothing would keep the loop going forever, so it is treated as a full
    // disk.
    if (w == 0) {
      Fail(ENOSPC);
      break;
    }
    done += static_cast<uint32_t>(w);
  }
  return static_cast<int32_t>(done);
}

// A short count is a failure here, with the reason in LastError. n must not exceed 0x7FFFFFFF, the
// most FileWrite takes in one call.
bool FileWriteAll(FileHandle f, const void* data, uint32_t n) {
  return FileWrite(f, data, n) == static_cast<int32_t>(n);
}

// Returns after one successful read(2), so fewer bytes than asked do not mean the end of the file;
// for a nonzero n, 0 does.
int32_t FileReadOnce(FileHandle f, void* buffer, uint32_t n) {
  int fd = Fd(f);
  if (fd < 0) {
    Fail(EBADF);
    return -1;
  }
  if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
  if (!SendGathered(fd)) return -1;
  if (int error = FaultOn(FileOperation::kRead, fd)) {
    ReadFailed(fd, error);
    return -1;
  }
  for (;;) {
    ssize_t r = read(fd, buffer, n);
    if (r >= 0) return static_cast<int32_t>(r);
    if (errno != EINTR) {
      ReadFailed(fd, errno);
      return -1;
    }
  }
}

// Uses pread, so the file position stays put and a later FileRead goes on from where it was.
int32_t FileReadAt(FileHandle f, uint64_t offset, void* buffer, uint32_t n) {
  int fd = Fd(f);
  if (fd < 0) {
    Fail(EBADF);
    return -1;
  }
  if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
  return ReadToEnd(fd, static_cast<char*>(buffer), n, &offset);
}

// -1 stands for both the end of the file and a failure; FileReadError tells a failed read from the
// end.
int FileReadByte(FileHandle f) {
  int fd = Fd(f);
  if (fd < 0 || !SendGathered(fd)) return -1;
  if (int error = FaultOn(FileOperation::kRead, fd)) {
    ReadFailed(fd, error);
    return -1;
  }
  // Unsigned, so that a byte of 0xFF comes back as 255 and not as -1.
  unsigned char c;
  ssize_t r;
  do {
    r = read(fd, &c, 1);
  } while (r < 0 && errno == EINTR);
  if (r < 0) ReadFailed(fd, errno);
  return r == 1 ? c : -1;
}

// Returns the error itself, 0 for success, unlike the calls that return a bool.
int FileFlush(FileHandle f) {
  int fd = Fd(f);
  if (fd < 0) return EBADF;
  if (!SendGathered(fd)) return t_lastError;
  if (int error = FaultOn(FileOperation::kFlush, fd)) {
    t_lastError = error;
    return error;
  }
  if (fsync(fd) != 0) {
    if (errno == EINVAL || errno == EROFS) return 0;  // nothing to flush on this kind of file
    t_lastError = errno;
    return errno;
  }
  return 0;
}

int64_t FileSeek(FileHandle f, int64_t offset, int origin) {
  int fd = Fd(f);
  if (fd < 0) {
    Fail(EBADF);
    return -1;
  }
  int whence = origin == FILE_BEGIN ? SEEK_SET : origin == FILE_CURRENT ? SEEK_CUR : origin == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    Fail(EINVAL);
    return -1;
  }
  // Where the file stands is known without sending what is gathered.
  WriteBehind* behind = BehindOf(fd);
  // If lseek reports 4096 and 100 bytes are gathered, the position is 4196, where the next write
  // will go.
  if (behind != nullptr && whence == SEEK_CUR && offset == 0) {
    off_t here = lseek(fd, 0, SEEK_CUR);
    if (here < 0) {
      Fail(errno);
      return -1;
    }
    return here + static_cast<int64_t>(behind->Pending());
  }
  // The gathered bytes belong at the old position, so they must be written before it moves.
  if (!SendGathered(fd)) return -1;
  off_t r = lseek(fd, static_cast<off_t>(offset), whence);
  if (r < 0) {
    Fail(errno);
    return -1;
  }
  return r;
}

// Takes the shortcut in FileSeek, so asking for the position does not break up gathered writes.
int64_t FileTell(FileHandle f) { return FileSeek(f, 0, FILE_CURRENT); }

int64_t FileSize(FileHandle f) {
  int fd = Fd(f);
  struct stat st;
  // Sent first so that the size includes bytes written but still gathered.
  if (fd >= 0 && !SendGathered(fd)) return -1;
  if (fd < 0 || fstat(fd, &st) != 0) {
    Fail(fd < 0 ? EBADF : errno);
    return -1;
  }
  return st.st_size;
}

// Cuts the file at the current position, or extends it with zeros when the position lies past the
// end. Gathered writes go first because they move that position.
bool FileTruncateHere(FileHandle f) {
  int fd = Fd(f);
  if (fd < 0) return Fail(EBADF);
  if (!SendGathered(fd)) return false;
  off_t here = lseek(fd, 0, SEEK_CUR);
  if (here < 0 || ftruncate(fd, here) != 0) return Fail(errno);
  return true;
}

// Looks at the name itself without following a link. The link count is asked only of regular
// files, since directories commonly have more than one link.
NameKind NameKindOf(const char* name) {
  std::string host;
  struct stat st;
  if (!HostOf(name, &host) || lstat(host.c_str(), &st) != 0) return NameKind::kNothing;
  if (S_ISLNK(st.st_mode)) return NameKind::kSymbolicLink;
  if (S_ISREG(st.st_mode) && st.st_nlink > 1) return NameKind::kSharedFile;
  return NameKind::kOther;
}

// Removes a symbolic link itself, not the file it leads to.
bool FileDelete(const char* name) {
  std::string host;
  if (!HostOf(name, &host)) return false;
  if (unlink(host.c_str()) != 0) return Fail(errno);
  return true;
}

// rename swaps the name over in one step, so to names either the old file or the new one. Across
// file systems it fails, and nothing is copied instead.
bool FileReplace(const char* from, const char* to) {
  std::string a, b;
  if (!HostOf(from, &a) || !HostOf(to, &b)) return false;
  if (int error = FileFaultFor(FileOperation::kRename, a, b)) return Fail(error);
  if (rename(a.c_str(), b.c_str()) != 0) return Fail(errno);
  return true;
}

// Follows links, so a dangling link does not exist here although NameKindOf reports one. A
// directory does exist.
bool FileExists(const char* name) {
  std::string host;
  struct stat st;
  return HostOf(name, &host) && stat(host.c_str(), &st) == 0;
}

int64_t FileSizeByName(const char* name) {
  std::string host;
  struct stat st;
  if (!HostOf(name, &host)) return -1;
  if (stat(host.c_str(), &st) != 0) {
    Fail(errno);
    return -1;
  }
  // Whatever is no regular file gets EISDIR, not only directories.
  if (!S_ISREG(st.st_mode)) {
    Fail(EISDIR);
    return -1;
  }
  return st.st_size;
}

int LastError() { return t_lastError; }

bool FileGetTimes(FileHandle f, FileTime* creation, FileTime* lastAccess, FileTime* lastWrite) {
  int fd = Fd(f);
  if (fd < 0) return Fail(EBADF);
  if (!SendGathered(fd)) return false;
  StatTimes t;
  if (!StatTimesOfDescriptor(fd, &t)) return Fail(errno);
  if (creation) *creation = t.creation;
  if (lastAccess) *lastAccess = t.lastAccess;
  if (lastWrite) *lastWrite = t.lastWrite;
  return true;
}

bool FileSetTimes(FileHandle f, const FileTime* creation, const FileTime* lastAccess, const FileTime* lastWrite) {
  int fd = Fd(f);
  if (fd < 0) return Fail(EBADF);
  // A gathered write sent later would set the write time anew and undo the one given here.
  if (!SendGathered(fd)) return false;
  struct timespec times[2];
  auto set = [](struct timespec* ts, const FileTime* t) {
    // A null or zero time leaves that time of the file as it is. The creation time is accepted but
    // not applied, as futimens sets only the other two.
    if (t == nullptr || *t == 0) {
      ts->tv_sec = 0;
      ts->tv_nsec = UTIME_OMIT;
      return;
    }
    int64_t s, ns;
    FileTimeToUnix(*t, &s, &ns);
    ts->tv_sec = static_cast<time_t>(s);
    ts->tv_nsec = static_cast<long>(ns);
  };
  set(&times[0], lastAccess);
  set(&times[1], lastWrite);
  if (times[0].tv_nsec == UTIME_OMIT && times[1].tv_nsec == UTIME_OMIT) return true;
  if (futimens(fd, times) != 0) return Fail(errno);
  return true;
}

bool FileSetAttributes(FileHandle f, uint32_t attributes) {
  int fd = Fd(f);
  if (fd < 0) return Fail(EBADF);
  if (!SendGathered(fd)) return false;
  bool created = false;
  std::string host;
  {
    std::lock_guard<std::mutex> lock(g_namesMutex);
    auto it = Names().find(fd);
    if (it != Names().end()) {
      created = it->second.created;
      host = it->second.host;
      // Once hidden or system has been asked for, the file may carry an extended attribute, so the
      // next call must not pass it off as freshly created.
      if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) it->second.created = false;
    }
  }
  return SetDescriptorAttributes(fd, host, attributes, created);
}

// All fields come from one status call, so they describe the same moment. Device and inode
// identify the file whatever name it goes by.
bool FileStatusOf(FileHandle f, FileStatus* out) {
  int fd = Fd(f);
  if (fd < 0) return Fail(EBADF);
  HostStat st;
  if (!HostStatAt(fd, "", true, &st)) return Fail(errno);
  out->regular = S_ISREG(st.mode);
  out->size = st.size;
  out->lastWrite = st.times.lastWrite;
  out->device = st.device;
  out->inode = st.inode;
  out->mtimeNanoseconds = st.mtimeNanoseconds;
  return true;
}

// Returns 1 when cleared, 0 when the file is no longer the one the caller saw, and -1 on failure.
// Given size 500, a file now holding 501 bytes returns 0 and its archive state is left alone.
int FileClearArchiveIfUnchanged(FileHandle f, uint64_t size, FileTime lastWrite) {
  int fd = Fd(f);
  if (fd < 0) {
    Fail(EBADF);
    return -1;
  }
  if (!SendGathered(fd)) return -1;
  HostStat st;
  if (!HostStatAt(fd, "", true, &st)) {
    Fail(errno);
    return -1;
  }
  if (!S_ISREG(st.mode) || st.size != size || st.times.lastWrite != lastWrite) return 0;
  std::string host;
  {
    std::lock_guard<std::mutex> lock(g_namesMutex);
    auto it = Names().find(fd);
    if (it != Names().end()) host = it->second.host;
  }
  return ArchiveClear(st.device, st.inode, st.mtimeNanoseconds, st.size, host) ? 1 : -1;
}

// Ask before FileClose, which erases the entry; afterwards the answer is 0, the same as for no
// error.
int FileReadError(FileHandle f) {
  const int fd = Fd(f);
  std::lock_guard<std::mutex> lock(g_namesMutex);
  auto it = Names().find(fd);
  return it == Names().end() ? 0 : it->second.readError;
}

// The pointer holds until the handle is closed; opening more files does not move the table's
// entries.
const char* FileHostPath(FileHandle f) {
  int fd = Fd(f);
  std::lock_guard<std::mutex> lock(g_namesMutex);
  auto it = Names().find(fd);
  return it == Names().end() ? "" : it->second.host.c_str();
}

// Returns the length without the terminator, or the size needed including it when out is null or
// too small. For "Z:\tmp\" that is 7 on success, while a size of 7 gives 8 and leaves out
// untouched.
uint32_t GetTempPath(uint32_t size, char* out) {
  char windows[kMaxPath];
  const char* tmp = getenv("TMPDIR");
  bool ok = tmp != nullptr && *tmp == '/' && FromHostPath(tmp, windows, sizeof windows - 1);
  if (!ok && !FromHostPath("/tmp", windows, sizeof windows - 1)) return 0;
  std::string s = windows;
  if (!EndsWithBackslash(s.c_str())) s += '\\';
  if (out == nullptr || s.size() + 1 > size) return static_cast<uint32_t>(s.size() + 1);
  memcpy(out, s.c_str(), s.size() + 1);
  return static_cast<uint32_t>(s.size());
}

uint32_t GetTempFileName(const char* dir, const char* prefix, uint32_t unique, char* out) {
  if (dir == nullptr || out == nullptr) return 0;
  std::string base = dir;
  if (base.empty()) base.push_back('.');
  // The search is lead-byte aware, so a double-byte character ending in 0x5C is not taken for a
  // separator.
  const char* last = FindLastChar(base.c_str(), '\\');
  if (last == nullptr || last[1] != '\0') base += '\\';
  base += prefix != nullptr ? prefix : "";
  auto nameFor = [&](uint32_t n) {
    char number[16];
    snprintf(number, sizeof number, "%04X.TMP", n & 0xFFFF);
    return base + number;
  };
  // With a number given, only the name is built: no file is created and the name may already be in
  // use.
  if (unique != 0) {
    std::string name = nameFor(unique);
    if (name.size() > kMaxPath - 1) return 0;
    memcpy(out, name.c_str(), name.size() + 1);
    return unique & 0xFFFF;
  }
  static std::mutex counterMutex;
  static uint32_t counter = 0;
  uint32_t start;
  {
    std::lock_guard<std::mutex> lock(counterMutex);
    // Process id and time make it likely that processes started together begin at different
    // numbers.
    if (counter == 0) counter = static_cast<uint32_t>(getpid()) * 7919u + static_cast<uint32_t>(time(nullptr));
    start = counter++;
  }
  for (uint32_t i = 0; i < 0x10000; ++i) {
    // Keeps n within 1 to 0xFFFF, since 0 is the failure result. From a start of 0xFFFE the
    // numbers run 0xFFFF, 1, 2.
    uint32_t n = ((start + i) % 0xFFFF) + 1;
    std::string name = nameFor(n);
    if (name.size() > kMaxPath - 1) return 0;
    std::string host;
    if (!HostOf(name.c_str(), &host)) return 0;
    if (int error = FileFaultFor(FileOperation::kOpen, host)) {
      Fail(error);
      return 0;
    }
    // Exclusive creation claims the name against other processes. The empty file stays behind, for
    // the caller to open and delete.
    int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      close(fd);
      memcpy(out, name.c_str(), name.size() + 1);
      return n;
    }
    if (errno != EEXIST) {
      Fail(errno);
      return 0;
    }
  }
  Fail(EEXIST);
  return 0;
}

// Makes one level only: a missing parent or an existing name is a failure.
bool CreateDirectoryPath(const char* name) {
  std::string host;
  if (!HostOf(name, &host)) return false;
  if (mkdir(host.c_str(), 0777) != 0) return Fail(errno);
  return true;
}

bool IsDirectory(const char* name) {
  std::string host;
  struct stat st;
  return HostOf(name, &host) && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsSameDirectory(const char* a, const char* b) {
  std::string hostA, hostB;
  struct stat x, y;
  if (!HostOf(a, &hostA) || !HostOf(b, &hostB) || stat(hostA.c_str(), &x) != 0 || stat(hostB.c_str(), &y) != 0)
    return false;
  // Device and inode are compared, so different spellings or links leading to one directory match.
  // Checking a's type is enough, because equal inodes mean b is the same object.
  return S_ISDIR(x.st_mode) && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}
