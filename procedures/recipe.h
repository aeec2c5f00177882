// Recipes: a titled backup job each, and the one procedure in memory (the
// recipe list and its quit flag). A recipe is 944 bytes in a procedure
// file: 4 bytes without meaning, the 128-byte title, the 812-byte job.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>

#include "backup/backup_job.h"

constexpr size_t kRecipeSize = 944;
constexpr size_t kRecipeTitleSize = 128;
constexpr size_t kRecipeTitleOffset = 4;
constexpr size_t kRecipeJobOffset = 132;
// What the title dialog accepts.
constexpr size_t kRecipeTitleMaxText = 78;
static_assert(kRecipeJobOffset + kBackupJobSize == kRecipeSize);
static_assert(kRecipeTitleOffset + kRecipeTitleSize == kRecipeJobOffset);

struct Recipe {
  char title[kRecipeTitleSize];  // NUL-terminated
  BackupJob job;
  // The record as the procedure file held it (zeros for a new recipe). The
  // fields above are the copies in use, each text cut at its last byte;
  // saving writes a text's stored bytes while the copy still matches them,
  // so the bytes after a NUL survive a load and a save.
  uint8_t stored[kRecipeSize];
};

// In list order; element addresses stay valid until the recipe is removed.
using RecipeListType = std::list<Recipe>;
extern RecipeListType RecipeList;
// 1: the application ends after a procedure run. 0 at start.
extern uint32_t QuitAfterProcedure;

// A zero-filled recipe (a new one from the editor).
Recipe EmptyRecipe();

// Field by field; the first four bytes are written as 0. A text field
// whose copy is unchanged since it was read is written as it was stored.
void EncodeRecipe(const Recipe& recipe, uint8_t out[kRecipeSize]);
// Keeps the record in stored; the title and the job's text fields in use
// are NUL-terminated at their last byte whatever the record holds.
void DecodeRecipe(const uint8_t in[kRecipeSize], Recipe* recipe);

// Links the recipe at the end of the list.
void AppendRecipe(const Recipe& recipe);
// Decodes a 944-byte record and appends it: 0, or 8 when memory ran out.
int AddRecipeCopy(const uint8_t record[kRecipeSize]);
// The first recipe whose title equals text, ignoring the case of
// single-byte letters; null when none does.
Recipe* FindRecipe(const char* text);
// Removes the first recipe whose title equals text exactly; nothing when
// none does.
void DeleteRecipe(const char* text);
void FreeRecipes();
// The recipe at a list position (0 first), null past the end. The editor
// acts on the row the user picked, so two recipes of one title stay apart.
Recipe* RecipeAt(size_t index);
// Removes the recipe at a list position; nothing past the end.
void DeleteRecipeAt(size_t index);
