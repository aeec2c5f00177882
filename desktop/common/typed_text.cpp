#include "desktop/common/typed_text.h"

#include <cstdio>

#include "desktop/common/message_box_dialog.h"
#include "platform/code_page.h"
#include "platform/typed_text.h"
#include "shell/message_ids.h"
#include "shell/run_services.h"
#include "shell/typed_path.h"

bool TakeTypedText(QWidget* owner, const QString& typed, std::string* ansi) {
  std::string offending;
  if (TypedTextToAnsi(typed.toStdString(), ansi, &offending)) return true;
  // The character itself has no form in the code page of the message: it
  // is named by its code point.
  const QString bad = QString::fromStdString(offending);
  char name[32] = "?";
  if (!bad.isEmpty()) std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(bad.toUcs4().value(0)));
  char text[1024];
  std::snprintf(text, sizeof text, msg(kMsgTextNotRepresentable), name);
  ShowMessageBox(owner, text, kBoxTitle, MB_ICONEXCLAMATION);
  return false;
}

bool TakeTypedPath(QWidget* owner, const QString& typed, std::string* ansi) {
  const std::string utf8 = typed.toStdString();
  if (!IsTypedHostPath(utf8)) return TakeTypedText(owner, typed, ansi);
  const MessageId refusal = HostPathToTyped(utf8, ansi);
  if (refusal == kMsgNone) return true;
  // The name may not reach the code page: shown with '?' in the message only.
  char text[1024];
  std::snprintf(text, sizeof text, msg(refusal), Utf8ToAnsiLossy(utf8).c_str());
  ShowMessageBox(owner, text, kBoxTitle, MB_ICONEXCLAMATION);
  return false;
}
