/*
 * Resolves Windows names to full paths and maps them to and from host paths, with one current
 * directory per drive kept in process memory. FullPath does the lexical work for GetFullPathName,
 * SetCurrentDirectory and ToHostPath, and asks for the current drive or directory only when the
 * name lacks a drive or a root. ToHostPath then swaps the drive for its host directory;
 * FromHostPath goes the other way and also seeds the current directories. That state sits in
 * g_current under g_mutex, is filled by EnsureReady on first use and goes stale through
 * ResetCurrentDirectories.
 */
#include "platform/path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/host_path.h"
#include "platform/types.h"

namespace {

struct CurrentDirectories {
  bool ready = false;
  int drive = 'Z' - 'A';
  // Once EnsureReady has run, entry i starts with its letter and a root of three characters, so
  // "C:\DIR" can be cut into "C:\" and "DIR".
  std::array<std::string, 26> dirs;  // "X:\" or "X:\DIR" without a trailing backslash
};

std::mutex g_mutex;
CurrentDirectories g_current;

std::string DriveRoot(int index) {
  std::string root = "A:\\";
  root[0] = static_cast<char>('A' + index);
  return root;
}

// Caller holds g_mutex. The current drive starts as the drive holding the
// process's own directory.
void EnsureReady() {
  if (g_current.ready) return;
  for (int i = 0; i < 26; ++i) g_current.dirs[i] = DriveRoot(i);
  g_current.drive = 'Z' - 'A';
  char windows[kMaxPath];
  // FromHostPath runs with g_mutex held here, so it must not take that lock or call FullPath,
  // which may take it: std::mutex is not recursive.
  if (FromHostPath(NormalHostPath("."), windows, sizeof windows)) {
    int index = windows[0] - 'A';
    std::string dir = windows;
    if (dir.size() > 3 && EndsWithBackslash(dir.c_str())) dir.pop_back();
    g_current.dirs[index] = dir;
    g_current.drive = index;
  }
  // Set also when no drive holds the process's directory: the current drive then stays Z at its
  // root until a reset.
  g_current.ready = true;
}

std::string CurrentDirectoryOf(int index) {
  std::lock_guard<std::mutex> lock(g_mutex);
  EnsureReady();
  return g_current.dirs[index];
}

int CurrentDrive() {
  std::lock_guard<std::mutex> lock(g_mutex);
  EnsureReady();
  return g_current.drive;
}

// Splits at real backslashes (never a trail byte).
std::vector<std::string> SplitComponents(const std::string& s) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = s.c_str(); *p;) {
    const char* next = CharNext(p);
    if (*p == '\\' && next == p + 1) {
      parts.push_back(part);
      part.clear();
    } else {
      part.append(p, next - p);
    }
    p = next;
  }
  parts.push_back(part);
  return parts;
}

std::string SlashesToBackslashes(const char* name) {
  std::string s;
  for (const char* p = name; *p;) {
    const char* next = CharNext(p);
    if (*p == '/' && next == p + 1)
      s += '\\';
    else
      s.append(p, next - p);
    p = next;
  }
  return s;
}

// "prefix" is the root ("X:\" or "\\server\share\"); components are
// resolved lexically below it.
std::string Resolve(const std::string& prefix, const std::string& tail, bool keepTrailing) {
  std::vector<std::string> kept;
  for (std::string& part : SplitComponents(tail)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root a ".." is dropped: below "C:\", "A\..\..\B" gives "C:\B".
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(std::move(part));
  }
  std::string out = prefix;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '\\';
    out += kept[i];
  }
  if (keepTrailing && !kept.empty()) out += '\\';
  return out;
}

// A drive path without "/", ".", ".." or empty parts is its own full path,
// the answer for nearly every name a run passes on.
bool AlreadyFull(const char* name) {
  if (!isalpha(static_cast<unsigned char>(name[0])) || name[1] != ':' || name[2] != '\\') return false;
  const char* start = name + 3;
  for (const char* p = start;;) {
    if (*p == '\\' || *p == '\0') {
      const size_t length = static_cast<size_t>(p - start);
      // Only an empty part before a backslash is refused, as in "C:\A\\B"; an empty one at the end
      // passes, so "C:\" and "C:\DIR\" count as full.
      if (length == 0 && *p == '\\') return false;
      if (start[0] == '.' && (length == 1 || (length == 2 && start[1] == '.'))) return false;
      if (*p == '\0') return true;
      start = ++p;
      continue;
    }
    if (*p == '/') return false;
    p = CharNext(p);
  }
}

std::string FullPath(const char* name) {
  if (AlreadyFull(name)) return name;
  std::string s = SlashesToBackslashes(name);
  bool trailing = EndsWithBackslash(s.c_str());
  if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
    // A network path keeps its form, so that callers refuse it for what it is.
    std::vector<std::string> parts = SplitComponents(s.substr(2));
    if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) return s;
    std::string prefix = "\\\\" + parts[0] + "\\" + parts[1] + "\\";
    std::string tail;
    for (size_t i = 2; i < parts.size(); ++i) tail += parts[i] + "\\";
    std::string out = Resolve(prefix, tail, trailing);
    // The share itself gets back its form without a backslash: "\\srv\share" gives the prefix
    // "\\srv\share\", nothing is kept below it, and the added backslash goes again.
    if (out.size() == prefix.size() && !trailing) out.pop_back();
    return out;
  }
  if (s.size() >= 2 && s[1] == ':' && isalpha(static_cast<unsigned char>(s[0]))) {
    int index = toupper(static_cast<unsigned char>(s[0])) - 'A';
    std::string after = s.substr(2);
    if (!after.empty() && after[0] == '\\') {
      std::string prefix = s.substr(0, 2) + "\\";
      return Resolve(prefix, after, trailing);
    }
    std::string cwd = CurrentDirectoryOf(index);
    // With "C:\DIR" current, "C:A" resolves "DIR\A" below "C:\"; "C:" alone resolves "DIR\" and
    // gives "C:\DIR", as trailing is false.
    return Resolve(cwd.substr(0, 3), cwd.substr(3) + "\\" + after, trailing);
  }
  int drive = CurrentDrive();
  if (!s.empty() && s[0] == '\\') return Resolve(DriveRoot(drive), s, trailing);
  std::string cwd = CurrentDirectoryOf(drive);
  return Resolve(cwd.substr(0, 3), cwd.substr(3) + "\\" + s, trailing);
}

uint32_t CopyOut(const std::string& s, uint32_t size, char* out) {
  // The result tells success from a short buffer: for "C:\DIR" a size of 7 returns 6, while a size
  // of 6 returns 7 and leaves out untouched.
  if (out == nullptr || s.size() + 1 > size) return static_cast<uint32_t>(s.size() + 1);
  memcpy(out, s.c_str(), s.size() + 1);
  return static_cast<uint32_t>(s.size());
}

std::string BackslashesToSlashes(const std::string& s) {
  std::string out;
  for (const char* p = s.c_str(); *p;) {
    const char* next = CharNext(p);
    if (*p == '\\' && next == p + 1)
      out += '/';
    else
      out.append(p, next - p);
    p = next;
  }
  return out;
}

}  // namespace

uint32_t GetFullPathName(const char* name, uint32_t size, char* out, char** filePart) {
  if (name == nullptr || *name == '\0') return 0;
  std::string full = FullPath(name);
  if (full.empty()) return 0;
  uint32_t n = CopyOut(full, size, out);
  // CopyOut returns exactly the length only after copying; otherwise out may be null or unfilled,
  // and filePart stays as it was.
  if (n == full.size() && filePart != nullptr) {
    const char* last = FindLastChar(out, '\\');
    *filePart = (last != nullptr && last[1] != '\0') ? out + (last - out) + 1 : nullptr;
  }
  return n;
}

uint32_t GetCurrentDirectory(uint32_t size, char* out) {
  return CopyOut(CurrentDirectoryOf(CurrentDrive()), size, out);
}

bool SetCurrentDirectory(const char* name) {
  if (name == nullptr || *name == '\0') return false;
  std::string full = FullPath(name);
  if (full.size() < 3 || full[1] != ':') return false;
  std::string host;
  if (!ToHostPath(full.c_str(), &host)) return false;
  struct stat st;
  if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // A directory without search permission for us could be listed as empty
  // but never entered; it stays out of reach, as on a system that checks
  // the traverse right when the directory is made current.
  if (faccessat(AT_FDCWD, host.c_str(), X_OK, AT_EACCESS) != 0) return false;
  if (full.size() > 3 && EndsWithBackslash(full.c_str())) full.pop_back();
  // FullPath keeps the case of a typed drive letter, but the index below counts from 'A'.
  full[0] = static_cast<char>(toupper(static_cast<unsigned char>(full[0])));
  // Locked only now, since FullPath may take g_mutex itself through CurrentDirectoryOf or
  // CurrentDrive.
  std::lock_guard<std::mutex> lock(g_mutex);
  // Must come before the store: a later first EnsureReady would overwrite the new directory with
  // the defaults.
  EnsureReady();
  int index = full[0] - 'A';
  g_current.dirs[index] = full;
  g_current.drive = index;
  return true;
}

void ResetCurrentDirectories() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_current.ready = false;
}

bool ToHostPath(const char* windowsPath, std::string* host) {
  if (windowsPath == nullptr || *windowsPath == '\0') return false;
  std::string full = FullPath(windowsPath);
  if (full.size() < 3 || full[1] != ':') return false;
  const Drive* drive = FindDrive(full[0]);
  if (drive == nullptr) return false;
  std::string rest;
  // Separators are replaced while the text is still in the code page, where CharNext can tell a
  // backslash from a trail byte.
  if (!AnsiToHost(BackslashesToSlashes(full.substr(3)), &rest)) return false;
  if (drive->hostDir == "/")
    *host = "/" + rest;
  else
    *host = rest.empty() ? drive->hostDir : drive->hostDir + "/" + rest;
  return true;
}

bool FromHostPath(const std::string& host, char* out, uint32_t size) {
  if (host.empty()) return false;
  std::string path = NormalHostPath(host);
  if (path.empty()) return false;
  const Drive* best = nullptr;
  size_t bestLength = 0;
  for (const Drive& d : DriveTable()) {
    size_t length;
    if (d.hostDir == "/") {
      // The host root matches every path but counts as length 0, so a drive on a deeper directory
      // wins. Other directories match only at a component border: "/mnt/cd" is not below "/mnt/c".
      length = 0;
    } else if (path == d.hostDir ||
               (path.size() > d.hostDir.size() && path.compare(0, d.hostDir.size(), d.hostDir) == 0 &&
                path[d.hostDir.size()] == '/')) {
      length = d.hostDir.size();
    } else {
      continue;
    }
    if (best == nullptr || length > bestLength) {
      best = &d;
      bestLength = length;
    }
  }
  if (best == nullptr) return false;
  std::string rest = path.substr(bestLength);
  while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
  std::string ansi;
  if (!HostToAnsi(rest, &ansi)) return false;
  for (char& c : ansi)
    if (c == '/') c = '\\';  // never a trail byte in either code page
  std::string windows = std::string(1, best->letter) + ":\\" + ansi;
  // kMaxPath counts the NUL, so the longest path has kMaxPath - 1 characters; out is written only
  // when both limits hold.
  if (windows.size() > kMaxPath - 1 || windows.size() + 1 > size) return false;
  memcpy(out, windows.c_str(), windows.size() + 1);
  return true;
}
