#include "shell/ui/typed_text.h"

#include <cstdio>

#include "platform/typed_text.h"
#include "shell/message_box_dialog.h"
#include "shell/message_ids.h"
#include "shell/run_services.h"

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
