#include "procedures/procedure_file.h"

#include <cstring>
#include <utility>

#include "platform/file.h"
#include "platform/path.h"
#include "procedures/recipe.h"

namespace {

// The folder part of a path, with its trailing backslash; "." when the
// path has none.
bool FolderOf(const char* path, char* out) {
  char full[kMaxPath];
  char* filePart = nullptr;
  uint32_t n = GetFullPathName(path, kMaxPath, full, &filePart);
  if (n == 0 || n >= kMaxPath || filePart == nullptr) return false;
  *filePart = '\0';
  std::strcpy(out, full);
  return true;
}

bool WriteAll(FileHandle f, const void* data, uint32_t n) {
  return FileWrite(f, data, n) == static_cast<int32_t>(n);
}

}  // namespace

int SaveProcedure(const char* path) {
  char folder[kMaxPath];
  char temp[kMaxPath];
  if (!FolderOf(path, folder) || GetTempFileName(folder, "TLBX", 0, temp) == 0) {
    return kProcedureCannotOpen;
  }
  FileHandle f = FileOpen(temp, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
  if (!IsOpenFile(f)) {
    FileDelete(temp);
    return kProcedureCannotOpen;
  }
  uint8_t flag[4];
  for (int i = 0; i < 4; ++i) flag[i] = static_cast<uint8_t>(QuitAfterProcedure >> (8 * i));
  bool ok = WriteAll(f, flag, 4);
  uint8_t record[kRecipeSize];
  for (auto it = RecipeList.begin(); ok && it != RecipeList.end(); ++it) {
    EncodeRecipe(*it, record);
    ok = WriteAll(f, record, kRecipeSize);
  }
  if (ok) ok = FileFlush(f) == 0;
  if (FileClose(f) != 0) ok = false;
  if (ok) ok = FileReplace(temp, path);
  if (!ok) {
    FileDelete(temp);
    return kProcedureWriteFailed;
  }
  return kProcedureOk;
}

int LoadProcedure(const char* path) {
  FileHandle f = FileOpen(path, GENERIC_READ, 0, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
  if (!IsOpenFile(f)) return kProcedureCannotOpen;

  RecipeListType old = std::move(RecipeList);
  const uint32_t oldQuit = QuitAfterProcedure;
  RecipeList.clear();

  int result = kProcedureOk;
  uint8_t flag[4];
  int32_t got = FileRead(f, flag, 4);
  if (got == 4) {
    QuitAfterProcedure = static_cast<uint32_t>(flag[0]) | (static_cast<uint32_t>(flag[1]) << 8) |
                         (static_cast<uint32_t>(flag[2]) << 16) |
                         (static_cast<uint32_t>(flag[3]) << 24);
    uint8_t record[kRecipeSize];
    for (;;) {
      got = FileRead(f, record, kRecipeSize);
      if (got == 0) break;
      if (got != static_cast<int32_t>(kRecipeSize)) {
        result = kProcedureDamaged;
        break;
      }
      if (AddRecipeCopy(record) != 0) {
        result = kProcedureNoMemory;
        break;
      }
    }
  } else if (got != 0) {
    result = kProcedureDamaged;  // a failed read, or 1 to 3 bytes
  }
  FileClose(f);

  if (result != kProcedureOk) {
    RecipeList = std::move(old);
    QuitAfterProcedure = oldQuit;
  }
  return result;
}
