#include "restore/restore_destination.h"

#include <cstring>

#include "platform/code_page.h"
#include "platform/file.h"
#include "platform/path.h"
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
  if (!last || *last != '\\' || last + 1 != restorePath + out.size()) out += '\\';
  out += tail;
  return out;
}

bool HasDotDotComponent(const char* text) {
  const char* start = text;
  for (const char* p = text;; p = CharNext(p)) {
    if (*p == '\\' || *p == '/' || *p == 0) {
      if (p - start == 2 && start[0] == '.' && start[1] == '.') return true;
      if (*p == 0) return false;
      start = p + 1;
    }
  }
}

namespace {

// The last host directory found inside the restore path, and that path.
struct DestinationCache {
  std::string root;
  std::string directory;
  std::string made;  // the directory MakeDestinationDirectory made last
};
DestinationCache Cache;

// Lexical full path, cut at its last backslash when asked.
bool FullPath(const char* name, std::string* out) {
  char full[kMaxPath * 2];
  char* filePart = nullptr;
  uint32_t n = GetFullPathName(name, sizeof full, full, &filePart);
  if (n == 0 || n >= sizeof full) return false;
  *out = full;
  while (out->size() > 3 && out->back() == '\\') out->pop_back();
  return true;
}

bool IsInside(const std::string& inner, const std::string& outer) {
  if (inner.size() < outer.size()) return false;
  if (CompareNoCase(inner.substr(0, outer.size()).c_str(), outer.c_str()) != 0) return false;
  return inner.size() == outer.size() || outer.back() == '\\' || inner[outer.size()] == '\\';
}

}  // namespace

void ResetDestinationCache() { Cache = DestinationCache{}; }

MessageId CheckRestoreDestination(const char* restorePath, const std::string& destination,
                            bool isDirectory) {
  std::string root;
  std::string dest;
  if (!FullPath(restorePath, &root) || !FullPath(destination.c_str(), &dest))
    return kMsgRestoreOutside;
  if (!IsInside(dest, root)) return kMsgRestoreOutside;
  if (!isDirectory && dest.size() == root.size()) return kMsgRestoreOutside;

  // The directory the file goes into (or the directory itself).
  std::string directory = dest;
  if (!isDirectory) {
    const char* slash = FindLastChar(dest.c_str(), '\\');
    if (!slash) return kMsgRestoreOutside;
    directory.resize(static_cast<size_t>(slash - dest.c_str()));
  }
  if (Cache.root == root && Cache.directory == directory) return kMsgNone;

  // Symbolic links of directories already on the way are followed here.
  if (!DirectoryResolvesInside(directory.c_str(), root.c_str())) return kMsgRestoreOutside;
  Cache.root = root;
  Cache.directory = directory;
  return kMsgNone;
}

DestinationKind DestinationKindOf(const char* windowsPath) {
  switch (NameKindOf(windowsPath)) {
    case NameKind::kNothing: return DestinationKind::kNothing;
    case NameKind::kSymbolicLink: return DestinationKind::kSymbolicLink;
    case NameKind::kSharedFile: return DestinationKind::kSharedFile;
    case NameKind::kOther: break;
  }
  return DestinationKind::kOther;
}

bool RemoveDestinationName(const char* windowsPath) { return FileDelete(windowsPath); }

void MakeDestinationDirectory(const std::string& destination) {
  const char* slash = FindLastChar(destination.c_str(), '\\');
  const std::string directory =
      slash ? destination.substr(0, static_cast<size_t>(slash - destination.c_str())) : "";
  if (!directory.empty() && directory == Cache.made) return;
  Cache.made = MakePath(1, destination.c_str()) ? directory : std::string();
}
