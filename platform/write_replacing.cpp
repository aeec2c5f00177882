/*
 * Resolves the target to a full path, makes a temporary file beside it, lets the caller's body
 * fill that, then flushes, closes and replaces in this order. The target is touched only by the
 * last step, and failures after the temporary exists try to delete it before returning.
 */
#include "platform/write_replacing.h"

#include <cstring>

#include "platform/code_page.h"
#include "platform/path.h"

namespace {

// The full path and its folder with the trailing backslash.
bool FolderOf(const char* path, char* full, char* folder) {
  char* filePart = nullptr;
  uint32_t n = GetFullPathName(path, kMaxPath, full, &filePart);
  if (n == 0 || n >= kMaxPath) return false;
  const char* slash = FindLastChar(full, '\\');
  if (!slash) return false;
  size_t len = static_cast<size_t>(slash - full) + 1;
  std::memcpy(folder, full, len);
  folder[len] = 0;
  return true;
}

}  // namespace

ReplaceResult WriteFileReplacing(const char* path, const std::function<bool(FileHandle)>& body) {
  char full[kMaxPath];
  char folder[kMaxPath];
  char temp[kMaxPath];
  if (!FolderOf(path, full, folder)) return ReplaceResult::kCannotCreate;
  // Using the target's own folder keeps the final rename within one directory.
  if (GetTempFileName(folder, "TLBX", 0, temp) == 0) return ReplaceResult::kCannotCreate;
  FileHandle f = FileOpen(temp, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
  if (!IsOpenFile(f)) {
    FileDelete(temp);
    return ReplaceResult::kCannotCreate;
  }
  bool ok = body(f) && FileFlush(f) == 0;
  // The close runs even when the body failed, and its own error counts, since a late write error
  // may surface only here.
  if (FileClose(f) != 0) ok = false;
  if (!ok) {
    FileDelete(temp);
    return ReplaceResult::kWriteFailed;
  }
  if (!FileReplace(temp, full)) {
    FileDelete(temp);
    return ReplaceResult::kCannotReplace;
  }
  return ReplaceResult::kDone;
}
