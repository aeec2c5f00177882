/*
 * Gathers small writes in a fixed buffer and, when the next one would not fit, sends the buffer
 * and the new bytes together. Short writes are continued from where they stopped. After a failure
 * the gathered bytes are dropped, and later calls report the kept error without touching the
 * descriptor.
 */
#include "platform/write_behind.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

WriteBehind::WriteBehind(int fd) : fd_(fd), buffer_(new uint8_t[kCapacity]) {}

int64_t WriteBehind::Write(const void* data, size_t n) {
  if (error_ != 0) {
    errno = error_;
    return -1;
  }
  if (used_ + n <= kCapacity) {
    memcpy(buffer_.get() + used_, data, n);
    used_ += n;
    return static_cast<int64_t>(n);
  }
  // Gathered bytes and the new ones go out in one call.
  iovec parts[2] = {{buffer_.get(), used_}, {const_cast<void*>(data), n}};
  iovec* next = used_ != 0 ? parts : parts + 1;
  int count = used_ != 0 ? 2 : 1;
  const size_t gathered = used_;
  size_t done = 0;
  while (count > 0) {
    ssize_t w = writev(fd_, next, count);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A result of 0 sets no errno, so it is recorded as a full disk instead of being retried
      // without end.
      error_ = w < 0 ? errno : ENOSPC;
      used_ = 0;
      errno = error_;
      // With 100 bytes gathered and 150 sent before the failure, 50 bytes of this call arrived and
      // 50 is returned; at 100 or fewer it is -1.
      return done > gathered ? static_cast<int64_t>(done - gathered) : -1;
    }
    done += static_cast<size_t>(w);
    size_t left = static_cast<size_t>(w);
    while (count > 0 && left >= next->iov_len) {
      left -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<uint8_t*>(next->iov_base) + left;
      next->iov_len -= left;
    }
  }
  used_ = 0;
  return static_cast<int64_t>(n);
}

int WriteBehind::Flush() {
  size_t done = 0;
  while (error_ == 0 && done < used_) {
    ssize_t w = write(fd_, buffer_.get() + done, used_ - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0)
      error_ = w < 0 ? errno : ENOSPC;
    else
      done += static_cast<size_t>(w);
  }
  used_ = 0;
  return error_;
}
