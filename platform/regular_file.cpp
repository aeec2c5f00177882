/*
 * Opens a file, checks on the descriptor itself that it is a regular one, and reads such a file
 * whole.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int OpenRegularFile(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  // F_SETFL replaces the changeable status flags together, so O_APPEND is passed again or it would
  // be lost; a caller's own O_NONBLOCK stays.
  int error = 0;
  if (fstat(fd, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
  else if (!(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags & O_APPEND) != 0)
    error = errno;
  if (error != 0) {
    close(fd);
    // Set after close, which may change errno.
    errno = error;
    return -1;
  }
  return fd;
}

bool ReadRegularFile(const std::string& path, std::string* bytes) {
  bytes->clear();
  const int fd = OpenRegularFile(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // What was read before the error stays in bytes.
    if (n < 0) {
      const int error = errno;
      close(fd);
      errno = error;
      return false;
    }
    if (n == 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}
