#include "procedures/recipe.h"

#include <cstring>

#include "platform/code_page.h"

RecipeListType RecipeList;
uint32_t QuitAfterProcedure = 0;

namespace {

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void EncodeJob(const BackupJob& job, uint8_t* out) {
  Put32(out + 0, job.reserved0);
  Put32(out + 4, job.flags);
  Put32(out + 8, job.defaultsApplied);
  Put32(out + 12, job.reserved1);
  std::memcpy(out + 16, job.saveSetName, kMaxPath);
  std::memcpy(out + 276, job.sourcePath, kMaxPath);
  std::memcpy(out + 536, job.fileMask, kMaxPath);
  const uint16_t dates[8] = {job.startPreset, job.endPreset, job.startYear, job.startMonth,
                             job.startDay,    job.endYear,   job.endMonth,  job.endDay};
  for (int i = 0; i < 8; ++i) Put16(out + 796 + 2 * i, dates[i]);
}

void DecodeJob(const uint8_t* in, BackupJob* job) {
  job->reserved0 = Get32(in + 0);
  job->flags = Get32(in + 4);
  job->defaultsApplied = Get32(in + 8);
  job->reserved1 = Get32(in + 12);
  std::memcpy(job->saveSetName, in + 16, kMaxPath);
  std::memcpy(job->sourcePath, in + 276, kMaxPath);
  std::memcpy(job->fileMask, in + 536, kMaxPath);
  job->saveSetName[kMaxPath - 1] = '\0';
  job->sourcePath[kMaxPath - 1] = '\0';
  job->fileMask[kMaxPath - 1] = '\0';
  uint16_t* dates[8] = {&job->startPreset, &job->endPreset, &job->startYear, &job->startMonth,
                        &job->startDay,    &job->endYear,   &job->endMonth,  &job->endDay};
  for (int i = 0; i < 8; ++i) *dates[i] = Get16(in + 796 + 2 * i);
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
  EncodeJob(recipe.job, out + kRecipeJobOffset);
}

void DecodeRecipe(const uint8_t in[kRecipeSize], Recipe* recipe) {
  std::memcpy(recipe->title, in + kRecipeTitleOffset, kRecipeTitleSize);
  recipe->title[kRecipeTitleSize - 1] = '\0';
  DecodeJob(in + kRecipeJobOffset, &recipe->job);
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
