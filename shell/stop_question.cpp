/*
 * Puts the stop question to the user, records a Yes in the run tally, from which OutcomeOfRun
 * reads it, and makes the dialog ready for another Cancel after a No.
 */
#include "shell/stop_question.h"

#include <cstring>

#include "shell/message_ids.h"
#include "shell/run_tally.h"

bool AskStopQuestion(StatDialog which, Window owner, MessageId question) {
  if (msgbox(owner, msg(question), kBoxTitle, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    TheRunTally.stopped = true;
    return true;
  }
  // Cleared before Cancel is enabled again; in the other order a quick second press could be
  // erased.
  AbortRequestOf(which).store(0);
  switch (which) {
    case StatDialog::kSave: SaveStatEnableCancel(1); break;
    case StatDialog::kLoad: LoadStatEnableCancel(1); break;
    case StatDialog::kVt: VtStatEnableCancel(1); break;
  }
  return false;
}

bool IsStopQuestionText(const char* text) {
  if (text == nullptr) return false;
  for (MessageId n : {kMsgStopBackup, kMsgStopRestore, kMsgStopTest, kMsgStopView}) {
    if (std::strcmp(text, msg(n)) == 0) return true;
  }
  return false;
}
