/*
 * Checks that the code page converts and, if not, hands back the text that says so.
 */
#include "shell/code_page_check.h"

#include "platform/code_page.h"
#include "shell/message_ids.h"
#include "shell/string_resources.h"

bool CodePageUsable(std::string* utf8Text) {
  if (CodePageConverts()) return true;
  if (utf8Text != nullptr) *utf8Text = StringResourceUtf8(MessageNumber(kMsgCodePageMissing));
  return false;
}
