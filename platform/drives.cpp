/*
 * Keeps the process-wide table of drive letters and answers questions about type, readiness and
 * free space from it. LoadDriveTableFromIni parses the lines, sets refused ones aside and hands
 * the rest to SetDriveTable, which normalises, completes and sorts them before replacing the
 * table. Queries by path get a letter index from DriveIndexOf, look it up with FindDrive and then
 * ask the file system afresh. The table has no lock, so it must not be replaced while other
 * threads use it.
 */
#include "platform/drives.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host_path.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "platform/types.h"

extern char** environ;

namespace {

// Built on first use, so Z: exists even when nothing was ever loaded.
std::vector<Drive>& Table() {
  static std::vector<Drive> table{Drive{'Z', "/", false, 0}};
  return table;
}

std::vector<std::string>& Refused() {
  static std::vector<std::string> lines;
  return lines;
}

bool UnderMediaMount(const std::string& dir) {
  // Something must follow the base: "/media/me" counts, "/media/" alone does not.
  for (const char* base : {"/media/", "/run/media/"})
    if (dir.compare(0, strlen(base), base) == 0 && dir.size() > strlen(base)) return true;
  return false;
}

std::string Trimmed(std::string value) {
  while (!value.empty() && isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
  while (!value.empty() && isspace(static_cast<unsigned char>(value.front()))) value.erase(0, 1);
  return value;
}

// "~/x" becomes HOME plus "/x". "~bob/x" is left as it is and returns true; ParseDriveValue then
// refuses it for lacking a leading slash.
bool ExpandHome(std::string* value) {
  if (value->compare(0, 2, "~/") == 0 || *value == "~") {
    const char* home = getenv("HOME");
    if (home == nullptr || *home != '/') return false;
    *value = std::string(home) + value->substr(1);
  }
  return true;
}

bool IsDirectory(std::string value) {
  value = Trimmed(value);
  struct stat st;
  return ExpandHome(&value) && stat(value.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "PATH[,removable][,size=N]": options are taken from the end. A part
// after a comma that is no option belongs to the path only when the whole
// text names an existing directory ("/data/a,b"); otherwise it is a
// misspelt option and the line is refused, since taking it as part of
// the path would quietly drop a size cap or make the drive never ready.
bool ParseDriveValue(char letter, std::string value, Drive* out) {
  out->letter = letter;
  out->removable = false;
  out->sizeLimit = 0;
  // Works from the right: "/srv/vol,size=1457664,removable" loses "removable", then the size, and
  // "/srv/vol" is left. Of two sizes the left one is read last and wins.
  for (;;) {
    size_t comma = value.find_last_of(',');
    if (comma == std::string::npos) break;
    std::string option = value.substr(comma + 1);
    while (!option.empty() && isspace(static_cast<unsigned char>(option.front()))) option.erase(0, 1);
    while (!option.empty() && isspace(static_cast<unsigned char>(option.back()))) option.pop_back();
    std::string lower = option;
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (lower == "removable") {
      out->removable = true;
    } else if (lower.compare(0, 5, "size=") == 0 && lower.size() > 5 &&
               lower.find_first_not_of("0123456789", 5) == std::string::npos) {
      errno = 0;
      // Only digits get here, so "size=-1", which strtoull would wrap to a huge number, is not
      // taken as a size. A number too large for 64 bits becomes the largest cap.
      unsigned long long n = strtoull(lower.c_str() + 5, nullptr, 10);
      out->sizeLimit = errno == ERANGE ? UINT64_MAX : n;
    } else if (IsDirectory(value)) {
      // Options to the right are already cut off, so "/data/a,b,removable" is tested as
      // "/data/a,b".
      break;
    } else {
      return false;
    }
    value.erase(comma);
  }
  value = Trimmed(value);
  if (!ExpandHome(&value)) return false;
  if (value.empty() || value[0] != '/') return false;
  out->hostDir = NormalHostPath(value);
  return true;
}

// Keeps 4 GiB of free space from turning into 0 when cut to 32 bits.
uint32_t Saturate(uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }

// Returns 0 for A:, 1 for B: and so on, or -1 when the path has no drive or does not fit. Relative
// paths take the drive GetFullPathName gives them.
int DriveIndexOf(const char* path) {
  char full[kMaxPath * 4];
  uint32_t n = GetFullPathName(path, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full || full[1] != ':') return -1;
  return toupper(static_cast<unsigned char>(full[0])) - 'A';
}

}  // namespace

void SetDriveTable(const std::vector<Drive>& drives) {
  std::vector<Drive> table;
  for (const Drive& d : drives) {
    char letter = static_cast<char>(toupper(static_cast<unsigned char>(d.letter)));
    if (letter < 'A' || letter > 'Z') continue;
    // The first entry for a letter wins; "c" and "C" are the same letter by now.
    if (std::any_of(table.begin(), table.end(), [&](const Drive& t) { return t.letter == letter; })) continue;
    Drive copy = d;
    copy.letter = letter;
    copy.hostDir = NormalHostPath(d.hostDir.empty() ? "/" : d.hostDir);
    table.push_back(copy);
  }
  if (std::none_of(table.begin(), table.end(), [](const Drive& t) { return t.letter == 'Z'; }))
    table.push_back(Drive{'Z', "/", false, 0});
  std::sort(table.begin(), table.end(), [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
  Table() = std::move(table);
  ResetCurrentDirectories();
}

void LoadDriveTableFromIni(const std::string& hostIniPath) {
  IniFile ini;
  ini.Load(hostIniPath);
  std::vector<Drive> drives;
  // The refused lines describe the latest load only.
  Refused().clear();
  for (const std::string& key : ini.Keys("Drives")) {
    std::string value;
    if (!ini.Get("Drives", key, &value)) continue;
    Drive d;
    if (key.size() == 1 && isalpha(static_cast<unsigned char>(key[0])) &&
        ParseDriveValue(key[0], value, &d)) {
      drives.push_back(d);
    } else {
      Refused().push_back(key + "=" + value);
    }
  }
  // With no usable line the list is empty and the table holds just Z:.
  SetDriveTable(drives);
}

const std::vector<Drive>& DriveTable() { return Table(); }

const std::vector<std::string>& RefusedDriveLines() { return Refused(); }

// The pointer leads into the table and is good only until the next SetDriveTable.
const Drive* FindDrive(char letter) {
  char upper = static_cast<char>(toupper(static_cast<unsigned char>(letter)));
  for (const Drive& d : Table())
    if (d.letter == upper) return &d;
  return nullptr;
}

uint32_t GetDriveType(const char* root) {
  int index = root == nullptr ? DriveIndexOf(".") : DriveIndexOf(root);
  if (index < 0) return DRIVE_NO_ROOT_DIR;
  const Drive* d = FindDrive(static_cast<char>('A' + index));
  if (d == nullptr) return DRIVE_NO_ROOT_DIR;
  if (d->removable || UnderMediaMount(d->hostDir)) return DRIVE_REMOVABLE;
  return DRIVE_FIXED;
}

uint32_t GetLogicalDrives() {
  uint32_t mask = 0;
  // SetDriveTable admits only A to Z, so the shift stays within 0 to 25. A: and Z: together give
  // 0x02000001.
  for (const Drive& d : Table()) mask |= 1u << (d.letter - 'A');
  return mask;
}

bool DriveReady(const char* path) {
  int index = DriveIndexOf(path);
  if (index < 0) return false;
  const Drive* d = FindDrive(static_cast<char>('A' + index));
  if (d == nullptr) return false;
  struct stat st;
  if (stat(d->hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // The directory can still exist with no medium mounted on it, so its presence alone does not
  // make a removable drive ready.
  if (d->removable || UnderMediaMount(d->hostDir)) return IsMountPoint(d->hostDir);
  return true;
}

uint32_t FreeBytesFor(const char* path) {
  std::string host;
  if (!ToHostPath(path, &host)) return 0;
  std::string dir = NormalHostPath(host);
  struct stat st;
  int64_t existing = 0;
  if (stat(dir.c_str(), &st) == 0 && S_ISREG(st.st_mode)) existing = st.st_size;
  // Climbs to the nearest directory: for "/srv/vol/new/x" with only "/srv/vol" there, it takes two
  // steps. "/" ends the climb at the latest.
  while (!(stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
    if (dir == "/") return 0;
    dir = HostParent(dir);
  }
  struct statvfs vfs;
  if (statvfs(dir.c_str(), &vfs) != 0) return 0;
  // The product of blocks and block size may exceed 64 bits, so it is formed in 128 and capped.
  unsigned __int128 free = static_cast<unsigned __int128>(vfs.f_bavail) * vfs.f_frsize;
  uint64_t bytes = free > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(free);
  int index = DriveIndexOf(path);
  const Drive* d = index < 0 ? nullptr : FindDrive(static_cast<char>('A' + index));
  if (d != nullptr && d->sizeLimit != 0) {
    // With size=1457664 and a file of 1000000 bytes, 457664 are left; a file above the cap gives 0
    // instead of wrapping.
    uint64_t room = d->sizeLimit > static_cast<uint64_t>(existing) ? d->sizeLimit - existing : 0;
    bytes = std::min(bytes, room);
  }
  return Saturate(bytes);
}

void EjectDrive(char letter) {
  const Drive* d = FindDrive(letter);
  if (d == nullptr || !(d->removable || UnderMediaMount(d->hostDir))) return;
  // An unmounted directory has no medium to eject, and the root file system is never handed to the
  // program.
  if (!IsMountPoint(d->hostDir) || d->hostDir == "/") return;
  sync();
  // A copy gives argv the writable text it needs. No shell is involved, so spaces in the path need
  // no quoting.
  std::string dir = d->hostDir;
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  // All three standard streams go to /dev/null, so the program can neither read our input nor
  // write over our output.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char program[] = "eject";
  char* argv[] = {program, dir.data(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "eject", &actions, nullptr, argv, environ) == 0) {
    int status;
    // Blocks until the program ends and collects it, so no zombie stays behind; its status is not
    // used.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}
