/*
 * Supplies the list entries, the moves and the answer checks behind the file and directory
 * dialogs, with no user interface of its own. The state is the current directory: the entry
 * functions list it, RefChangeDrive and RefChangeDirectory move it, and the callers then list
 * again. Entries carry their kind in brackets, "[-C-]" for a drive and "[NAME]" for a directory,
 * and the change functions take them back in that form. The answer functions write *answer only
 * when they return kRefAnswerOk.
 */
#include "shell/ref_navigation.h"

#include <algorithm>
#include <cstdio>

#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/find_file.h"
#include "platform/path.h"
#include "platform/types.h"
#include "shell/strip_extension.h"

namespace {

// In a double-byte code page such as 932 the second byte of a character can equal the backslash,
// so the last byte alone proves nothing and FindLastChar is asked instead.
bool EndsWithBackslash(const std::string& s) {
  const char* last = FindLastChar(s.c_str(), '\\');
  return last && last == s.c_str() + s.size() - 1;
}

std::string WithBackslash(const std::string& s) { return EndsWithBackslash(s) ? s : s + '\\'; }

bool IsRoot(const std::string& dir) { return dir.size() == 3 && dir[1] == ':' && dir[2] == '\\'; }

// Stable, so names that differ only in case keep the order in which they were listed.
void SortAsListBox(std::vector<std::string>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    return CompareNoCase(a.c_str(), b.c_str()) < 0;
  });
}

// Strictly less, which leaves room for the terminating zero in a kMaxPath buffer.
bool Fits(const std::string& answer) { return answer.size() < static_cast<size_t>(kMaxPath); }

// The name part's extension goes; a directory's dot stays.
std::string WithoutExtension(const std::string& path) {
  // Roomier than kMaxPath, so that a path somewhat too long reaches the Fits check uncut instead
  // of being shortened into a different path that passes.
  char buffer[4 * kMaxPath];
  std::snprintf(buffer, sizeof buffer, "%s", path.c_str());
  StripExtension(buffer);
  return buffer;
}

// The text between "[" and "]" of a list entry.
std::string Inside(const std::string& entry) {
  // Text without the brackets is returned as it stands; "[]" gives an empty name, which
  // RefChangeDirectory refuses.
  if (entry.size() < 2 || entry.front() != '[' || entry.back() != ']') return entry;
  return entry.substr(1, entry.size() - 2);
}

}  // namespace

std::vector<std::string> RefDriveEntries() {
  std::vector<std::string> entries;
  const uint32_t drives = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    // Bit i stands for the letter 'A' + i: a mask of 0x0C has bits 2 and 3 set and gives "[-C-]"
    // and "[-D-]".
    if (!(drives & (1u << i))) continue;
    char entry[8];
    std::snprintf(entry, sizeof entry, "[-%c-]", 'A' + i);
    entries.push_back(entry);
  }
  return entries;
}

std::string RefCurrentDirectory() {
  char dir[kMaxPath] = "";
  if (GetCurrentDirectory(kMaxPath, dir) == 0 || dir[0] == '\0') return {};
  return dir;
}

std::string RefCurrentDriveEntry() {
  const std::string dir = RefCurrentDirectory();
  if (dir.empty()) return {};
  char entry[8];
  std::snprintf(entry, sizeof entry, "[-%c-]", dir[0]);
  return entry;
}

std::vector<std::string> RefDirectoryEntries() {
  std::vector<std::string> entries;
  const std::string dir = RefCurrentDirectory();
  if (dir.empty()) return entries;
  if (!IsRoot(dir)) entries.push_back("[..]");
  DirectoryListing listing;
  FindData data;
  const std::string pattern = WithBackslash(dir) + "*.*";
  for (bool more = listing.First(pattern.c_str(), &data); more; more = listing.Next(&data)) {
    if (!(data.attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    // Links to directories are offered although the listing marks them as not taken; entries
    // marked for another reason are left out.
    if (data.notTaken != NotTaken::kNone && data.notTaken != NotTaken::kDirectoryLink) continue;
    entries.push_back(std::string("[") + data.name + "]");
  }
  SortAsListBox(entries);
  return entries;
}

std::vector<std::string> RefFileEntries(const char* mask) {
  std::vector<std::string> entries;
  const std::string dir = RefCurrentDirectory();
  if (dir.empty() || !mask || !*mask) return entries;
  DirectoryListing listing;
  FindData data;
  const std::string pattern = WithBackslash(dir) + mask;
  for (bool more = listing.First(pattern.c_str(), &data); more; more = listing.Next(&data)) {
    if (data.attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (data.notTaken != NotTaken::kNone && data.notTaken != NotTaken::kFileLink) continue;
    entries.push_back(data.name);
  }
  SortAsListBox(entries);
  return entries;
}

bool RefChangeDrive(const std::string& driveEntry) {
  // The letter is read from position 2, so the entry must have the five characters of "[-C-]".
  if (driveEntry.size() != 5 || driveEntry.compare(0, 2, "[-") != 0) return false;
  char root[4] = {driveEntry[2], ':', '\\', '\0'};
  char drive[3] = {driveEntry[2], ':', '\0'};
  if (!DriveReady(root)) return false;
  return SetCurrentDirectory(drive);
}

bool RefChangeDirectory(const std::string& directoryEntry) {
  const std::string name = Inside(directoryEntry);
  const std::string dir = RefCurrentDirectory();
  if (dir.empty() || name.empty()) return false;
  std::string target;
  if (name == "..") {
    const char* last = FindLastChar(dir.c_str(), '\\');
    if (!last) return false;
    // The cut keeps the backslash: "C:\WORK" becomes "C:\" and not "C:", which would no longer
    // name the root.
    target = dir.substr(0, last - dir.c_str() + 1);
  } else {
    target = WithBackslash(dir) + name;
  }
  if (!Fits(target)) return false;
  return SetCurrentDirectory(target.c_str());
}

RefAnswer SsrefAnswer(const std::string& name, int mode, std::string* answer) {
  if (name.empty()) return kRefAnswerEmpty;
  std::string a = WithBackslash(RefCurrentDirectory()) + name;
  // The extension goes before the length check, so it does not count against the limit.
  if (mode == 1) a = WithoutExtension(a);
  if (!Fits(a)) return kRefAnswerTooLong;
  *answer = a;
  return kRefAnswerOk;
}

RefAnswer PtrefAnswer(const std::string& text, std::string* answer) {
  std::string a;
  // Unlike the other two answer functions, this one accepts an empty text and takes it as the
  // current directory.
  if (text.empty()) {
    a = RefCurrentDirectory();
  } else {
    char full[kMaxPath];
    const uint32_t n = GetFullPathName(text.c_str(), kMaxPath, full, nullptr);
    // A failed conversion (0) is reported as too long as well.
    if (n == 0 || n >= static_cast<uint32_t>(kMaxPath)) return kRefAnswerTooLong;
    a = full;
  }
  a = WithBackslash(a);
  // Checked again because the backslash may add a character: a path of kMaxPath - 1 characters
  // passes above and is refused here.
  if (!Fits(a)) return kRefAnswerTooLong;
  *answer = a;
  return kRefAnswerOk;
}

RefAnswer FilerefAnswer(const std::string& text, int mode, std::string* answer) {
  if (text.empty()) return kRefAnswerEmpty;
  // The text is used as typed; it is neither joined to the current directory nor made a full path.
  std::string a = mode == 1 ? WithoutExtension(text) : text;
  if (!Fits(a)) return kRefAnswerTooLong;
  *answer = a;
  return kRefAnswerOk;
}
