/*
 * Decides whether one entry may be restored, putting questions in a fixed order: existence first,
 * then attributes. The first No ends it.
 */
#include "restore/ask_before_restore.h"

#include <cstdio>

#include "restore/restore_job.h"
#include "shell/message_ids.h"
#include "shell/run_services.h"

namespace {

// The question of message n about the destination; true for Yes.
bool Ask(Window owner, MessageId n, const char* destination, bool* asked) {
  // Set before the box opens, so it tells that a question was put, whatever the answer.
  if (asked) *asked = true;
  char text[1024];
  std::snprintf(text, sizeof text, msg(n), destination);
  return msgbox(owner, text, kBoxTitle, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

int AskBeforeRestore(Window owner, const char* destination, uint32_t storedAttributes,
                     uint32_t flags, bool exists, bool* asked) {
  if (asked) *asked = false;
  // With this flag a question that would be due counts as No without a box, and asked stays false.
  const bool answerNo = (flags & RJ_ANSWER_NO) != 0;
  if ((flags & RJ_ASK_OVERWRITE) && exists) {
    if (answerNo || !Ask(owner, kMsgAskExistingFile, destination, asked)) return 0;
  }
  if ((flags & RJ_ASK_NEW) && !exists) {
    if (answerNo || !Ask(owner, kMsgAskMissingFile, destination, asked)) return 0;
  }
  // The first attribute that applies decides alone: for a system and hidden file with both flags
  // set, Yes here returns 1 and the hidden question is not put.
  if ((flags & RJ_ASK_SYSTEM) && (storedAttributes & FILE_ATTRIBUTE_SYSTEM))
    return !answerNo && Ask(owner, kMsgAskSystemFile, destination, asked) ? 1 : 0;
  if ((flags & RJ_ASK_HIDDEN) && (storedAttributes & FILE_ATTRIBUTE_HIDDEN))
    return !answerNo && Ask(owner, kMsgAskHiddenFile, destination, asked) ? 1 : 0;
  if ((flags & RJ_ASK_READONLY) && (storedAttributes & FILE_ATTRIBUTE_READONLY))
    return !answerNo && Ask(owner, kMsgAskReadOnlyFile, destination, asked) ? 1 : 0;
  return 1;
}
