#include "procedures/recipe.h"

#include <cstring>

#include "platform/code_page.h"
#include "platform/le_bytes.h"

RecipeListType RecipeList;
uint32_t QuitAfterProcedure = 0;

Recipe EmptyRecipe() {
  Recipe r;
  std::memset(&r, 0, sizeof r);
  return r;
}

void EncodeRecipe(const Recipe& recipe, uint8_t out[kRecipeSize]) {
  PutU32(out, 0);
  std::memcpy(out + kRecipeTitleOffset, recipe.title, kRecipeTitleSize);
  BackupJobToBytes(recipe.job, out + kRecipeJobOffset);
}

void DecodeRecipe(const uint8_t in[kRecipeSize], Recipe* recipe) {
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
      return;
    }
  }
}

void FreeRecipes() { RecipeList.clear(); }
