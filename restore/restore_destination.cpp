/*
 * Turns a stored name into a place below the restore path: the drive prefix is dropped, the
 * remaining tail is judged as text and split, and its directories are opened by a walk that
 * reports links. Callers pass a tail to OpenDestination only after RefusalOfTail accepts it. Walks
 * on one thread share the DirectoryReuse that t_reuse points to.
 */
#include "restore/restore_destination.h"

#include <cctype>
#include <cstring>

#include "platform/code_page.h"
#include "platform/types.h"
#include "shell/make_path.h"
#include "shell/message_ids.h"

const char* StoredNameRemainder(const char* storedName) {
  return std::strlen(storedName) > 3 ? storedName + 3 : "";
}

std::string JoinRestorePath(const char* restorePath, const char* tail) {
  std::string out = restorePath;
  // The restore path's last character, lead-byte aware.
  const char* last = nullptr;
  for (const char* p = restorePath; *p; p = CharNext(p)) last = p;
  // An empty restore path leaves last null and gets a backslash too.
  if (!last || *last != '\\' || last + 1 != restorePath + out.size()) out += '\\';
  out += tail;
  return out;
}

bool HasDotDotComponent(const char* text) {
  const char* start = text;
  for (const char* p = text;; p = CharNext(p)) {
    if (*p == '\\' || *p == '/' || *p == 0) {
      // In "a\..\b" the second separator is at index 4 and start at 2, so the component matches;
      // "..." is three long and passes.
      if (p - start == 2 && start[0] == '.' && start[1] == '.') return true;
      if (*p == 0) return false;
      start = p + 1;
    }
  }
}

void SplitDestinationTail(const char* tail, std::string* directories, std::string* name) {
  const char* cut = nullptr;
  for (const char* p = tail; *p; p = CharNext(p))
    if (*p == '\\' || *p == '/') cut = p;
  if (cut == nullptr) {
    directories->clear();
    *name = tail;
  } else {
    directories->assign(tail, static_cast<size_t>(cut - tail));
    *name = cut + 1;
  }
}

MessageId RefusalOfTail(const char* tail, bool isFile) {
  std::string host;
  if (!AnsiToHost(tail, &host)) return kMsgRestoreNameInvalid;
  if (HasDotDotComponent(tail)) return kMsgRestoreDotDot;
  if (isFile) {
    std::string directories, name;
    SplitDestinationTail(tail, &directories, &name);
    if (name.empty() || name == ".") return kMsgRestoreOutside;
  }
  return kMsgNone;
}

namespace {
thread_local DirectoryReuse* t_reuse = nullptr;
}  // namespace

// The previous pointer is kept so that an inner scope hands back to the outer one when it ends.
DestinationReuseScope::DestinationReuseScope() : outer_(t_reuse) { t_reuse = &reuse_; }

DestinationReuseScope::~DestinationReuseScope() { t_reuse = outer_; }

MessageId OpenDestination(const char* restorePath, const std::string& directories, bool make,
                          DestinationDirectory* dir, DirectoryWalk* walk) {
  *walk = dir->Open(restorePath, directories.c_str(), make, t_reuse);
  if (*walk == DirectoryWalk::kMissing && make && MakePath(0, restorePath))
    *walk = dir->Open(restorePath, directories.c_str(), make, t_reuse);
  // Any other failed walk also returns kMsgNone, so the caller must still check *walk or
  // dir->IsOpen().
  return *walk == DirectoryWalk::kLink ? kMsgRestoreOutside : kMsgNone;
}

bool IsVolumeOfSaveSet(const DestinationDirectory& dir, const char* name, const SaveSet& s) {
  const size_t base = std::strlen(s.baseName);
  // The 4 is the dot and three digits: "set.001" has 7 bytes for the base "set", while "set.01" is
  // too short.
  if (base == 0 || std::strlen(name) < base + 4 || name[base] != '.') return false;
  const std::string stem(name, base);
  if (CompareNoCase(stem.c_str(), s.baseName) != 0) return false;
  size_t digits = 0;
  for (const char* p = name + base + 1; *p; ++p, ++digits)
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  return digits >= 3 && s.directory[0] != '\0' && dir.IsSameDirectoryAs(s.directory);
}
