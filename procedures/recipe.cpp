#include "procedures/recipe.h"

#include <cstring>

#include "platform/code_page.h"

RecipeListType RecipeList;
uint32_t QuitAfterProcedure = 0;

namespace {

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

Recipe EmptyRecipe() {
  Recipe r;
  std::memset(&r, 0, sizeof r);
  return r;
}

void EncodeRecipe(const Recipe& recipe, uint8_t out[kRecipeSize]) {
  Put32(out, 0);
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
