#include "restore/restore_destination.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/code_page.h"
#include "platform/path.h"
#include "platform/types.h"
#include "shell/make_path.h"
#include "shell/message_table.h"

namespace fs = std::filesystem;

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

bool IsInsideHost(const fs::path& inner, const fs::path& outer) {
  auto o = outer.begin();
  auto i = inner.begin();
  for (; o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

// The host path with every existing part's links resolved.
bool Resolve(const std::string& windowsPath, fs::path* out) {
  std::string host;
  if (!ToHostPath(windowsPath.c_str(), &host)) return false;
  std::error_code ec;
  *out = fs::weakly_canonical(fs::path(host), ec);
  return !ec;
}

}  // namespace

void ResetDestinationCache() { Cache = DestinationCache{}; }

int CheckRestoreDestination(const char* restorePath, const std::string& destination,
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
  if (Cache.root == root && Cache.directory == directory) return 0;

  fs::path hostRoot;
  fs::path hostDirectory;
  if (!Resolve(root, &hostRoot) || !Resolve(directory, &hostDirectory)) return kMsgRestoreOutside;
  if (!IsInsideHost(hostDirectory, hostRoot)) return kMsgRestoreOutside;
  Cache.root = root;
  Cache.directory = directory;
  return 0;
}

DestinationKind DestinationKindOf(const char* windowsPath) {
  std::string host;
  if (!ToHostPath(windowsPath, &host)) return DestinationKind::kNothing;
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(fs::path(host), ec);
  if (ec || !fs::exists(st)) return DestinationKind::kNothing;
  if (fs::is_symlink(st)) return DestinationKind::kSymbolicLink;
  if (fs::is_regular_file(st) && fs::hard_link_count(fs::path(host), ec) > 1 && !ec)
    return DestinationKind::kSharedFile;
  return DestinationKind::kOther;
}

bool RemoveDestinationName(const char* windowsPath) {
  std::string host;
  if (!ToHostPath(windowsPath, &host)) return false;
  std::error_code ec;
  return fs::remove(fs::path(host), ec) && !ec;
}

void MakeDestinationDirectory(const std::string& destination) {
  const char* slash = FindLastChar(destination.c_str(), '\\');
  const std::string directory =
      slash ? destination.substr(0, static_cast<size_t>(slash - destination.c_str())) : "";
  if (!directory.empty() && directory == Cache.made) return;
  Cache.made = MakePath(1, destination.c_str()) ? directory : std::string();
}
