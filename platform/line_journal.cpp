/*
 * Keeps a text file of one-line records, shared between processes and bounded in length.
 * AppendJournalLine adds a line under an exclusive lock and then trims the file to its newest
 * lines; ReadJournalLines returns those under a shared lock. The lock is on a file of its own
 * because Trim replaces the journal by rename, and a lock on the journal would stay with the
 * replaced file.
 */
#include "platform/line_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/regular_file.h"

namespace {

// Waits until the lock is granted, for the lifetime of the object. A failure leaves fd_ at -1, so
// callers must ask Held() before touching the journal; closing the descriptor releases the lock.
class LockHold {
 public:
  LockHold(const std::string& path, int how) {
    fd_ = OpenRegularFile(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    while (flock(fd_, how) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~LockHold() {
    if (fd_ >= 0) close(fd_);
  }
  LockHold(const LockHold&) = delete;
  LockHold& operator=(const LockHold&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The whole file; false when it exists and cannot be read. Only a regular
// file is read, never through a link.
bool ReadWhole(const std::string& path, std::string* text, bool* missing) {
  text->clear();
  *missing = false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    *missing = errno == ENOENT;
    // An absent file counts as an empty journal: true, with empty text. Other errors, a link in
    // its place included, give false.
    return *missing;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    text->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

// The complete lines of `text`, the last `max` of them.
std::vector<std::string> LastLines(const std::string& text, size_t max) {
  // Text after the last newline is not a complete line and is dropped: "a\nb\nc" with max 1 gives
  // just "b".
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
    lines.emplace_back(text, start, nl - start);
    start = nl + 1;
  }
  if (lines.size() > max) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(max));
  return lines;
}

// The caller must hold the exclusive lock, or a line appended between the read and the rename
// would be lost.
bool Trim(const LineJournal& journal) {
  std::string text;
  bool missing = false;
  if (!ReadWhole(journal.path, &text, &missing)) return false;
  size_t count = 0;
  for (char c : text) count += c == '\n';
  if (count <= journal.maxLines) return true;
  const std::vector<std::string> kept = LastLines(text, journal.maxLines);
  std::string temp = journal.path + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fchmod(fd, 0600) == 0;
  for (const std::string& line : kept) {
    if (!ok) break;
    ok = WriteAll(fd, line.data(), line.size()) && WriteAll(fd, "\n", 1);
  }
  // fsync and close stand before "&& ok" so that both run even after a failed write.
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  if (ok && rename(temp.c_str(), journal.path.c_str()) == 0) return true;
  unlink(temp.c_str());
  return false;
}

}  // namespace

bool AppendJournalLine(const LineJournal& journal, std::string_view line) {
  // An embedded newline would turn one record into two.
  if (line.find('\n') != std::string_view::npos) return false;
  LockHold lock(journal.lockPath, LOCK_EX);
  if (!lock.Held()) return false;
  const int fd = open(journal.path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // A line cut off by a crash is ended first, so it stays one bad line.
  std::string whole;
  // Starting as a newline means an empty file gets no extra one. After a cut-off "ab", appending
  // "x" writes "\nx\n", giving the lines "ab" and "x".
  char last = '\n';
  if (ok && st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') whole += '\n';
  whole.append(line);
  whole += '\n';
  ok = ok && WriteAll(fd, whole.data(), whole.size());
  ok = close(fd) == 0 && ok;
  // The line is already in the file when Trim runs, so false does not prove that it is absent.
  return ok && Trim(journal);
}

bool ReadJournalLines(const LineJournal& journal, std::vector<std::string>* lines) {
  lines->clear();
  // Readers can share the lock with each other, but not with an append or trim under way.
  LockHold lock(journal.lockPath, LOCK_SH);
  if (!lock.Held()) return false;
  std::string text;
  bool missing = false;
  if (!ReadWhole(journal.path, &text, &missing)) return false;
  *lines = LastLines(text, journal.maxLines);
  return true;
}
