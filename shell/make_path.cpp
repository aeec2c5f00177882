#include "shell/make_path.h"

#include <cstring>

#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/types.h"

namespace {
bool EnsureDirectory(const char* dir) {
  if (IsDirectory(dir)) return true;
  return CreateDirectoryPath(dir) || IsDirectory(dir);
}
}  // namespace

bool MakePath(int mode, const char* path) {
  if (!path || strlen(path) >= static_cast<size_t>(kMaxPath)) return false;
  char work[kMaxPath];
  strcpy(work, path);
  const char* last = FindLastChar(work, '\\');
  if (mode == 1) {
    if (!last) return true;  // a bare name: nothing above it to create
    work[last - work] = '\0';
  } else if (last && last[1] == '\0') {
    work[last - work] = '\0';
  }
  if (work[0] == '\0') return true;

  char full[kMaxPath];
  uint32_t n = GetFullPathName(work, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return false;

  // Nothing is made on a drive that is not ready: beneath an empty mount
  // point it would land on the disk that holds the mount point.
  if (full[0] != '\0' && full[1] == ':') {
    const char root[4] = {full[0], ':', '\\', '\0'};
    if (!DriveReady(root)) return false;
  }

  // Skip the drive component: "X:\" (or a leading "\").
  char* p = full;
  if (p[0] != '\0' && p[1] == ':') p += 2;
  if (*p == '\\') ++p;
  if (*p == '\0') return true;  // the root itself

  for (; *p; p = const_cast<char*>(CharNext(p))) {
    if (*p != '\\') continue;
    *p = '\0';
    bool ok = EnsureDirectory(full);
    *p = '\\';
    if (!ok) return false;
  }
  return EnsureDirectory(full);
}
