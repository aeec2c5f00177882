#include <cstdio>

#include "platform/file.h"
#include "restore/restore_entry.h"
#include "shell/run_services.h"

namespace {

// The question of message n about the destination; true for Yes.
bool Ask(Window owner, int n, const char* destination) {
  char text[1024];
  std::snprintf(text, sizeof text, msg(n), destination);
  return msgbox(owner, text, kBoxTitle, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

int AskBeforeRestore(Window owner, const char* destination, uint32_t storedAttributes,
                     uint32_t flags) {
  const bool answerNo = (flags & RJ_ANSWER_NO) != 0;
  if ((flags & RJ_ASK_OVERWRITE) && FileExists(destination)) {
    if (answerNo || !Ask(owner, 54, destination)) return 0;
  }
  if ((flags & RJ_ASK_NEW) && !FileExists(destination)) {
    if (answerNo || !Ask(owner, 120, destination)) return 0;
  }
  if ((flags & RJ_ASK_SYSTEM) && (storedAttributes & FILE_ATTRIBUTE_SYSTEM))
    return !answerNo && Ask(owner, 51, destination) ? 1 : 0;
  if ((flags & RJ_ASK_HIDDEN) && (storedAttributes & FILE_ATTRIBUTE_HIDDEN))
    return !answerNo && Ask(owner, 52, destination) ? 1 : 0;
  if ((flags & RJ_ASK_READONLY) && (storedAttributes & FILE_ATTRIBUTE_READONLY))
    return !answerNo && Ask(owner, 53, destination) ? 1 : 0;
  return 1;
}
