/*
 * Pairs a check or a file operation with the message the user sees, and hands the outcome back as
 * a number so that the calling dialog only has to branch on it. Saving and loading share one
 * closing step, which picks the message from the operation's result.
 */
#include "procedures/procedure_commands.h"

#include <cstring>

#include "platform/code_page.h"
#include "procedures/procedure_file.h"
#include "shell/message_ids.h"

int StoreRecipeTitle(Window owner, Recipe& recipe, const char* text) {
  if (text == nullptr || text[0] == '\0') {
    msgbox(owner, msg(kMsgNoRecipeTitle), kBoxTitle, MB_ICONEXCLAMATION);
    return 2;
  }
  size_t n = 0;
  while (text[n] != '\0') {
    // A pair counts as two bytes: one starting at byte 77 would end at 79, past 78, and is dropped
    // whole.
    size_t width = IsLeadByte(static_cast<unsigned char>(text[n])) && text[n + 1] != '\0' ? 2 : 1;
    if (n + width > kRecipeTitleMaxText) break;
    n += width;
  }
  std::memset(recipe.title, 0, kRecipeTitleSize);
  std::memcpy(recipe.title, text, n);
  return 1;
}

int ProcedureSavable(Window owner) {
  if (!RecipeList.empty()) return 1;
  msgbox(owner, msg(kMsgNoProcedure), kBoxTitle, MB_ICONHAND);
  return 0;
}

namespace {

int EndMessage(Window owner, int result) {
  if (result == 0) {
    msgbox(owner, msg(kMsgRunDone), kBoxTitle, MB_ICONINFORMATION);
  } else {
    msgbox(owner, msg(kMsgProcedureLoadFailed), kBoxTitle, MB_ICONHAND);
  }
  return result;
}

}  // namespace

int SaveProcedureCommand(Window owner, const char* path) {
  return EndMessage(owner, SaveProcedure(path));
}

int LoadProcedureCommand(Window owner, const char* path) {
  return EndMessage(owner, LoadProcedure(path));
}
