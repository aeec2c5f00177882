/*
 * Moves the procedure in memory to and from its file. Saving writes the quit flag and then the
 * recipes in list order; loading fills the global list directly and keeps the old one aside until
 * the outcome is known. No count is stored, the file's length gives it: 4 + 2 * 944 = 1892 bytes
 * hold two recipes.
 */
#include "procedures/procedure_file.h"

#include <cstring>
#include <utility>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/write_replacing.h"
#include "procedures/recipe.h"
#include "shell/file_results.h"

int SaveProcedure(const char* path) {
  const ReplaceResult r = WriteFileReplacing(path, [](FileHandle f) {
    uint8_t flag[4];
    for (int i = 0; i < 4; ++i) flag[i] = static_cast<uint8_t>(QuitAfterProcedure >> (8 * i));
    bool ok = FileWriteAll(f, flag, 4);
    uint8_t record[kRecipeSize];
    // The first failed write ends the loop, and the false result tells the replacing writer that
    // the content is incomplete.
    for (auto it = RecipeList.begin(); ok && it != RecipeList.end(); ++it) {
      EncodeRecipe(*it, record);
      ok = FileWriteAll(f, record, kRecipeSize);
    }
    return ok;
  });
  if (r == ReplaceResult::kCannotCreate) return kFileCannotOpen;
  return r == ReplaceResult::kDone ? kProcedureOk : kFileWriteFailed;
}

int LoadProcedure(const char* path) {
  FileHandle f = FileOpen(path, GENERIC_READ, 0, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
  if (!IsOpenFile(f)) return kFileCannotOpen;

  RecipeListType old = std::move(RecipeList);
  const uint32_t oldQuit = QuitAfterProcedure;
  // A moved-from list has no guaranteed content, so it is emptied before records are appended.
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
      // Zero bytes at a record boundary is the regular end. A file of 2000 bytes leaves 108 after
      // two records and fails below.
      if (got == 0) break;
      if (got != static_cast<int32_t>(kRecipeSize)) {
        result = kFileReadFailed;
        break;
      }
      if (AddRecipeCopy(record) != 0) {
        result = kOutOfMemory;
        break;
      }
    }
  } else if (got != 0) {
    result = kFileReadFailed;  // a failed read, or 1 to 3 bytes
  }
  FileClose(f);

  if (result != kProcedureOk) {
    // Drops the recipes added so far along with the new flag.
    RecipeList = std::move(old);
    QuitAfterProcedure = oldQuit;
  }
  return result;
}
