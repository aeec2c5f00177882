/*
 * Holds the one procedure of the process and converts recipes between their form in memory and the
 * fixed file record. Decoding keeps the raw record beside the working copies; encoding builds a
 * record from the copies and then lays the raw text back over fields that were not edited. The
 * list can be addressed by title or by position.
 */
#include "procedures/recipe.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "platform/code_page.h"
#include "platform/le_bytes.h"

RecipeListType RecipeList;
uint32_t QuitAfterProcedure = 0;

Recipe EmptyRecipe() {
  Recipe r;
  std::memset(&r, 0, sizeof r);
  return r;
}

namespace {

struct TextField {
  size_t at;
  size_t size;
};
// The job's offsets come from the struct, so BackupJobToBytes has to place these texts where the
// struct has them.
constexpr TextField kTextFields[] = {
    {kRecipeTitleOffset, kRecipeTitleSize},
    {kRecipeJobOffset + offsetof(BackupJob, saveSetName), kMaxPath},
    {kRecipeJobOffset + offsetof(BackupJob, sourcePath), kMaxPath},
    {kRecipeJobOffset + offsetof(BackupJob, fileMask), kMaxPath},
};

}  // namespace

void EncodeRecipe(const Recipe& recipe, uint8_t out[kRecipeSize]) {
  PutU32(out, 0);
  std::memcpy(out + kRecipeTitleOffset, recipe.title, kRecipeTitleSize);
  BackupJobToBytes(recipe.job, out + kRecipeJobOffset);
  // The copy in use is the stored text cut at the field's last byte.
  for (const TextField& f : kTextFields) {
    const uint8_t* stored = recipe.stored + f.at;
    uint8_t* field = out + f.at;
    // For the title, byte 127 must be 0 and bytes 0 to 126 must match; then all 128 stored bytes
    // go out, including a last byte that decoding had replaced by 0. A changed title fails the
    // comparison and is written as it is.
    if (field[f.size - 1] == 0 && std::memcmp(field, stored, f.size - 1) == 0) std::memcpy(field, stored, f.size);
  }
}

void DecodeRecipe(const uint8_t in[kRecipeSize], Recipe* recipe) {
  std::memcpy(recipe->stored, in, kRecipeSize);
  std::memcpy(recipe->title, in + kRecipeTitleOffset, kRecipeTitleSize);
  recipe->title[kRecipeTitleSize - 1] = '\0';
  BackupJobFromBytes(in + kRecipeJobOffset, &recipe->job);
}

void AppendRecipe(const Recipe& recipe) { RecipeList.push_back(recipe); }

int AddRecipeCopy(const uint8_t record[kRecipeSize]) {
  Recipe r = EmptyRecipe();
  DecodeRecipe(record, &r);
  RecipeList.push_back(r);
  return 0;
}

Recipe* FindRecipe(const char* text) {
  for (Recipe& r : RecipeList) {
    if (CompareNoCase(r.title, text) == 0) return &r;
  }
  return nullptr;
}

void DeleteRecipe(const char* text) {
  for (auto it = RecipeList.begin(); it != RecipeList.end(); ++it) {
    if (std::strcmp(it->title, text) == 0) {
      RecipeList.erase(it);
      // Erasing invalidates the iterator, so the loop must not go on.
      return;
    }
  }
}

void FreeRecipes() { RecipeList.clear(); }

Recipe* RecipeAt(size_t index) {
  // Stepping past the end of a list is undefined, hence the check first. The lookup walks the list
  // from its start.
  if (index >= RecipeList.size()) return nullptr;
  return &*std::next(RecipeList.begin(), static_cast<std::ptrdiff_t>(index));
}

void DeleteRecipeAt(size_t index) {
  if (index >= RecipeList.size()) return;
  RecipeList.erase(std::next(RecipeList.begin(), static_cast<std::ptrdiff_t>(index)));
}
