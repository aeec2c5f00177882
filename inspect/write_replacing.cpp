/*
 * Resolves a path to its folder, lets body fill a temporary file there and moves that over the
 * target as the last step.
 */
#include "inspect/write_replacing.h"

#include <cstring>

#include "inspect/index_list.h"
#include "platform/code_page.h"
#include "platform/path.h"

namespace {

// The full path and its folder with the trailing backslash.
bool FolderOf(const char* path, char* full, char* folder) {
  char* filePart = nullptr;
  uint32_t n = GetFullPathName(path, kMaxPath, full, &filePart);
  // When the buffer is too small, GetFullPathName returns the size it needs, and full cannot be
  // used.
  if (n == 0 || n >= kMaxPath) return false;
  const char* slash = FindLastChar(full, '\\');
  if (!slash) return false;
  // Counts the backslash too: C:\a\b.txt gives 5, for C:\a\.
  size_t len = static_cast<size_t>(slash - full) + 1;
  std::memcpy(folder, full, len);
  folder[len] = 0;
  return true;
}

}  // namespace

int WriteFileReplacing(const char* path, bool (*body)(FileHandle, void*), void* context) {
  char full[kMaxPath];
  char folder[kMaxPath];
  char temp[kMaxPath];
  if (!FolderOf(path, full, folder)) return kIndexCannotOpen;
  if (GetTempFileName(folder, "TLBX", 0, temp) == 0) return kIndexCannotOpen;
  FileHandle f = FileOpen(temp, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS,
                          FILE_FLAG_SEQUENTIAL_SCAN);
  if (!IsOpenFile(f)) {
    // GetTempFileName with 0 has already created the file, so it is there even though opening it
    // failed.
    FileDelete(temp);
    return kIndexCannotOpen;
  }
  bool ok = body(f, context) && FileFlush(f) == 0;
  // Closes whatever body returned, before the file is deleted or renamed.
  if (FileClose(f) != 0) ok = false;
  if (!ok) {
    FileDelete(temp);
    return kIndexWriteFailed;
  }
  if (!FileReplace(temp, full)) {
    FileDelete(temp);
    return kIndexCannotOpen;
  }
  return kIndexOk;
}
