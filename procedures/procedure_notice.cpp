/*
 * Turns the outcome of a run into a yes or no for the notification and into its texts. The
 * outcome's result string drives both, and anything but "ok" counts as a failure.
 */
#include "procedures/procedure_notice.h"

#include <cstdio>

#include "settings/settings.h"
#include "shell/message_ids.h"
#include "shell/string_resources.h"

namespace {

// Puts the name in by hand at the first %s, so its length is not limited. Without a %s the text is
// returned as it is.
std::string WithName(MessageId message, const std::string& name) {
  const std::string format = StringResourceUtf8(static_cast<uint32_t>(MessageNumber(message)));
  const size_t at = format.find("%s");
  if (at == std::string::npos) return format;
  return format.substr(0, at) + name + format.substr(at + 2);
}

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool ProcedureNoticeWanted(int32_t choice, const RunOutcome& outcome) {
  if (choice == kNotifyNever) return false;
  if (choice == kNotifyAlways) return true;
  // Reached for every choice other than never and always.
  return outcome.result != "ok";
}

ProcedureNotice ProcedureNoticeOf(const RunOutcome& outcome) {
  // The default stands for any result string not tested below.
  MessageId message = kMsgNotifyRunFailed;
  if (outcome.result == "ok") message = kMsgNotifyRunDone;
  if (outcome.result == "stopped") message = kMsgNotifyRunStopped;
  if (outcome.result == "incomplete" || outcome.result == "mismatch") message = kMsgNotifyRunIncomplete;
  ProcedureNotice notice;
  notice.summary = WithName(message, FileName(outcome.procedure));
  if (!outcome.recipe.empty()) notice.body = WithName(kMsgNotifyRecipe, outcome.recipe) + "\n";
  notice.body += outcome.procedure;
  notice.failure = outcome.result != "ok";
  return notice;
}
