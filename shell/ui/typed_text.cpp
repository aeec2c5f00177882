#include "shell/ui/typed_text.h"

#include "platform/code_page.h"
#include "shell/run_services.h"
#include "shell/message_box_dialog.h"

namespace {

// The exact conversion: each piece between backslashes must come back as
// typed (a backslash is the same byte in every code page we use).
bool ExactAnsi(const std::string& utf8, std::string* ansi, std::string* offending) {
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t end = utf8.find('\\', start);
    const std::string piece = utf8.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string converted;
    if (!HostToAnsi(piece, &converted)) {
      *offending = piece;
      return false;
    }
    out += converted;
    if (end == std::string::npos) break;
    out += '\\';
    start = end + 1;
  }
  *ansi = out;
  return true;
}

}  // namespace

bool TakeTypedText(QWidget* owner, const QString& typed, std::string* ansi) {
  std::string offending;
  if (ExactAnsi(typed.toStdString(), ansi, &offending)) return true;
  char text[1024];
  std::snprintf(text, sizeof text, msg(147), Utf8ToAnsiLossy(offending).c_str());
  ShowMessageBox(owner, text, kBoxTitle, MB_ICONEXCLAMATION);
  return false;
}
