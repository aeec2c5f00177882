/*
 * Lists a directory as a sorted snapshot of the entries that fit a mask. FirstIn opens the
 * directory, reads its names, matches each in its ANSI form, takes its status through the
 * directory descriptor and sorts an index over the results. Next only copies out of that snapshot,
 * so later changes on disk do not show in it. The descriptor lives on in a shared OpenDirectory,
 * which a caller can pass back as the parent when it lists a subdirectory. Next yields nothing
 * unless First or FirstIn succeeded before, and running past the end closes the listing.
 */
#include "platform/find_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/archive_state.h"
#include "platform/code_page.h"
#include "platform/file_faults.h"
#include "platform/host_attributes.h"
#include "platform/path.h"
#include "platform/stat_times.h"

namespace {

// Bytes of the character at p (1 or 2 in 932, the UTF-8 sequence in 65001).
inline size_t CharBytes(const char* p) { return static_cast<size_t>(CharNext(p) - p); }

inline unsigned char Fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// Only single bytes are folded. A double-byte character must agree byte for byte, because its
// second byte in 932 can have the value of an ASCII letter and folding it would equate different
// characters.
bool SameChar(const char* a, size_t na, const char* b, size_t nb) {
  if (na != nb) return false;
  if (na == 1) return Fold(*a) == Fold(*b);
  return memcmp(a, b, na) == 0;
}

// "*" any run, "?" one character; backtracks to the last star only, which
// is enough for these two wildcards and keeps the match linear-ish.
bool MatchPlain(const char* p, const char* n) {
  // starP is the pattern just after the last star, starN the place in the name where the star's
  // run ends for now.
  const char* starP = nullptr;
  const char* starN = nullptr;
  while (*n) {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (*p == '\0') return true;
      starP = p;
      starN = n;
      continue;
    }
    size_t pn = CharBytes(p), nn = CharBytes(n);
    if (*p != '\0' && (*p == '?' || SameChar(p, pn, n, nn))) {
      // "?" is one byte of the pattern but takes a whole character of the name, which may be
      // longer.
      p += *p == '?' ? 1 : pn;
      n += nn;
      continue;
    }
    if (starP == nullptr) return false;
    // Lets the star swallow one more character and tries again. "*ab" on "aab" first matches "a",
    // fails on "b" against "a", then moves starN to the second "a" and matches "ab".
    starN += CharBytes(starN);
    n = starN;
    p = starP;
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

// Upper case for the letters of the alphabets a file name is likely to
// use (Latin, full-width Latin, Greek, Cyrillic).
char32_t Upper(char32_t c) {
  // In these ranges the capital lies 0x20 below. 0xF7 (the division sign) and 0x3C2 (final sigma)
  // have no capital at that distance, so they stay as they are.
  if ((c >= U'a' && c <= U'z') || (c >= 0xFF41 && c <= 0xFF5A) || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
      (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
    return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

// The sort key of a host name: its UTF-16 code units after upper-casing,
// the order NTFS keeps a directory in. Bytes that are not UTF-8 count as
// code units of their own value.
std::u16string FoldedKey(const std::string& host) {
  std::u16string key;
  key.reserve(host.size());
  const unsigned char* p = reinterpret_cast<const unsigned char*>(host.c_str());
  while (*p) {
    char32_t c = *p;
    size_t n = 1;
    // 0xC0, 0xC1 and bytes above 0xF4 never start valid UTF-8, so they keep n = 1 and count as
    // themselves.
    if (c >= 0xC2 && c <= 0xF4) {
      size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      char32_t v = c & (want == 2 ? 0x1F : want == 3 ? 0x0F : 0x07);
      size_t i = 1;
      while (i < want && (p[i] & 0xC0) == 0x80) v = (v << 6) | (p[i++] & 0x3F);
      // A sequence cut short leaves c and n at the single lead byte, and the bytes after it are
      // looked at afresh. The closing NUL is no continuation byte, so decoding cannot run past the
      // end of the name.
      if (i == want) {
        c = v;
        n = want;
      }
    }
    p += n;
    c = Upper(c);
    // Surrogate pairs give the UTF-16 order: U+1F600 becomes D83D DE00 and so sorts before U+FF21,
    // although its code point is higher.
    if (c > 0xFFFF) {
      c -= 0x10000;
      key.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      key.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      key.push_back(static_cast<char16_t>(c));
    }
  }
  return key;
}

// hostName keeps the exact bytes on disk, needed to open the file again; data.name is the ANSI
// form and may be lossy or cut short.
struct Entry {
  std::u16string key;
  std::string hostName;
  FindData data;
};

// Reads the names of the directory open as fd, "." and ".." left out; false
// when reading failed (the names read until then are kept).
bool ReadNames(int fd, std::vector<std::string>* names) {
  alignas(struct dirent64) char buffer[32768];
  for (;;) {
    const ssize_t n = getdents64(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const struct dirent64*>(buffer + at);
      // Moves on before the test for "." and "..", whose continue would otherwise meet the same
      // record forever.
      at += e->d_reclen;
      const char* name = e->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      names->emplace_back(name);
    }
  }
}

void CopyName(const std::string& name, char* out) {
  // Cut at a character boundary when a name would not fit.
  size_t n = 0;
  const char* s = name.c_str();
  while (s[n] != '\0') {
    size_t c = CharBytes(s + n);
    // One byte stays free for the NUL: a double-byte character starting at kMaxPath - 2 is left
    // out whole.
    if (n + c > kMaxPath - 1) break;
    n += c;
  }
  memcpy(out, s, n);
  out[n] = '\0';
}

void SetTimesAndSize(const HostStat& st, FindData* d) {
  d->creationTime = st.times.creation;
  d->lastAccessTime = st.times.lastAccess;
  d->lastWriteTime = st.times.lastWrite;
  // The 64-bit size is split in halves: 0x140000000 (5 GiB) gives sizeHigh 1 and sizeLow
  // 0x40000000.
  d->sizeHigh = static_cast<uint32_t>(st.size >> 32);
  d->sizeLow = static_cast<uint32_t>(st.size);
}

}  // namespace

bool WildcardMatch(const char* pattern, const char* name) {
  if (pattern == nullptr || name == nullptr) return false;
  if (MatchPlain(pattern, name)) return true;
  // A final ".*" also matches the name without any extension.
  const char* dot = FindLastChar(pattern, '.');
  // "A.*" fails on "A" above for want of a dot, then its stem "A" matches here.
  if (dot != nullptr && dot[1] == '*' && dot[2] == '\0') {
    std::string stem(pattern, dot - pattern);
    return MatchPlain(stem.c_str(), name);
  }
  return false;
}

// Sorting moves the small indexes in order, not the large entries. next counts the entries given
// out, so the current one is at next - 1.
struct DirectoryListing::State {
  std::vector<Entry> entries;
  std::vector<uint32_t> order;  // entries sorted
  size_t next = 0;
};

DirectoryListing::DirectoryListing() = default;
DirectoryListing::~DirectoryListing() = default;

OpenDirectory::~OpenDirectory() {
  if (fd_ >= 0) close(fd_);
}

void DirectoryListing::Close() {
  state_.reset();
  directory_.reset();
}

// Empty before the first entry and after closing. The pointer reaches into state_, so it dies with
// Close, a new First, or the Next that finds no entry left.
const char* DirectoryListing::HostName() const {
  if (!state_ || state_->next == 0) return "";
  return state_->entries[state_->order[state_->next - 1]].hostName.c_str();
}

bool DirectoryListing::First(const char* pattern, FindData* out) { return FirstIn(nullptr, nullptr, pattern, out); }

bool DirectoryListing::FirstIn(const std::shared_ptr<OpenDirectory>& parent, const char* nameInParent,
                               const char* pattern, FindData* out) {
  Close();
  unreadable_ = false;
  if (pattern == nullptr) return false;
  char full[kMaxPath * 2];
  uint32_t n = GetFullPathName(pattern, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return false;
  const char* slash = FindLastChar(full, '\\');
  // A mask is required. "C:\A\*.TXT" splits into the mask "*.TXT" and the directory "C:\A\", which
  // keeps its backslash.
  if (slash == nullptr || slash[1] == '\0') return false;
  std::string mask = slash + 1;
  std::string dir(full, slash - full + 1);
  std::string host;
  if (!ToHostPath(dir.c_str(), &host)) return false;
  // A fault a test sets for opens reaches directories too.
  const bool fault = AnyFileFaultSet() && FileFaultFor(FileOperation::kOpen, host) != 0;
  int dirFd = -1;
  if (!fault) {
    // Links are refused only on the way through a parent; a directory given by its full path may
    // itself be a link.
    dirFd = parent && nameInParent
                ? openat(parent->fd(), nameInParent, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                : open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (dirFd < 0) {
    unreadable_ = true;
    return false;
  }
  // From here on the shared object owns dirFd, so each later return closes it unless directory_
  // has taken it over.
  auto directory = std::make_shared<OpenDirectory>(dirFd);
  std::vector<std::string> names;
  // A partial read still lists what was found, so First can succeed while Unreadable() is true.
  if (!ReadNames(dirFd, &names)) unreadable_ = true;
  if (host.back() != '/') host += '/';
  const size_t hostLength = host.size();
  // Must run before the loop, which passes false for freshArchive and relies on this one refresh.
  ArchiveStateRefresh();
  auto state = std::make_unique<State>();
  for (std::string& name : names) {
    const char* hostName = name.c_str();
    Entry entry;
    FindData& fd = entry.data;
    memset(&fd, 0, sizeof fd);
    std::string ansi;
    if (!HostToAnsi(hostName, &ansi)) {
      // The entry stays in the running under its lossy name, so the mask can still pick it and the
      // caller can report it.
      fd.notTaken = NotTaken::kNameNotRepresentable;
      ansi = Utf8ToAnsiLossy(hostName);
    }
    if (!WildcardMatch(mask.c_str(), ansi.c_str())) continue;
    CopyName(ansi, fd.name);
    HostStat link, target;
    if (!HostStatAt(dirFd, hostName, false, &link)) {
      // Gone meanwhile, or the directory may be read but not searched
      // (no x): then none of its contents can be had.
      if (errno == EACCES) unreadable_ = true;
      continue;
    }
    bool isLink = S_ISLNK(link.mode);
    bool resolved = !isLink || HostStatAt(dirFd, hostName, true, &target);
    const HostStat& st = isLink && resolved ? target : link;
    if (!resolved || !(S_ISREG(st.mode) || S_ISDIR(st.mode))) {
      // The first reason found is kept: a name that does not convert outranks what kind of file it
      // is.
      if (fd.notTaken == NotTaken::kNone) fd.notTaken = NotTaken::kNotRegularFile;
      SetTimesAndSize(link, &fd);
      fd.attributes = FILE_ATTRIBUTE_NORMAL;
    } else {
      if (isLink && fd.notTaken == NotTaken::kNone)
        fd.notTaken = S_ISDIR(st.mode) ? NotTaken::kDirectoryLink : NotTaken::kFileLink;
      SetTimesAndSize(st, &fd);
      // host serves as one reused buffer: it is cut back to the directory part before each name is
      // added.
      host.resize(hostLength);
      host += hostName;
      fd.attributes = AttributesOfHostAt(dirFd, hostName, host, st, false);
    }
    entry.key = FoldedKey(hostName);
    entry.hostName = std::move(name);
    state->entries.push_back(std::move(entry));
  }
  if (state->entries.empty()) return false;
  state->order.resize(state->entries.size());
  for (size_t i = 0; i < state->order.size(); ++i) state->order[i] = static_cast<uint32_t>(i);
  const std::vector<Entry>& entries = state->entries;
  std::sort(state->order.begin(), state->order.end(), [&entries](uint32_t x, uint32_t y) {
    const Entry& a = entries[x];
    const Entry& b = entries[y];
    // Names that differ only in case, such as "A.TXT" and "a.txt", share a key; comparing the ANSI
    // names then fixes their order whatever order the directory was read in.
    int c = a.key.compare(b.key);
    return c != 0 ? c < 0 : strcmp(a.data.name, b.data.name) < 0;
  });
  state_ = std::move(state);
  directory_ = std::move(directory);
  return Next(out);
}

bool DirectoryListing::Next(FindData* out) {
  if (!state_) return false;
  if (state_->next >= state_->entries.size()) {
    Close();
    return false;
  }
  *out = state_->entries[state_->order[state_->next++]].data;
  return true;
}
