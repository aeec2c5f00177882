/*
 * Fetches a file's metadata with a single statx call and converts it into the platform's own
 * record, with FILETIME values beside the modification time in nanoseconds. The descriptor variant
 * makes the same call with an empty name and keeps only the times.
 */
#include "platform/stat_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <sys/sysmacros.h>

#include <cerrno>

#include "platform/file_time.h"

namespace {

FileTime FromStatx(const struct statx_timestamp& t) { return FileTimeFromUnix(t.tv_sec, t.tv_nsec); }

void Fill(const struct statx& sx, HostStat* out) {
  out->mode = sx.stx_mode;
  out->size = sx.stx_size;
  out->device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  out->inode = sx.stx_ino;
  out->mtimeNanoseconds = static_cast<int64_t>(sx.stx_mtime.tv_sec) * 1000000000 + sx.stx_mtime.tv_nsec;
  out->times.lastWrite = FromStatx(sx.stx_mtime);
  out->times.lastAccess = FromStatx(sx.stx_atime);
  // The returned mask has to be asked: without this bit stx_btime holds no usable time.
  out->times.creation = (sx.stx_mask & STATX_BTIME) ? FromStatx(sx.stx_btime) : out->times.lastWrite;
}

}  // namespace

bool HostStatAt(int dirfd, const char* name, bool follow, HostStat* out) {
  struct statx sx;
  int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
  // An empty name makes statx examine dirfd itself.
  if (*name == '\0') flags |= AT_EMPTY_PATH;
  if (statx(dirfd, name, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  Fill(sx, out);
  return true;
}

bool StatTimesOfDescriptor(int fd, StatTimes* out) {
  HostStat st;
  if (!HostStatAt(fd, "", true, &st)) return false;
  *out = st.times;
  return true;
}
