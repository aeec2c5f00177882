/*
 * Limits edit fields with a validator that measures each proposed text in bytes of the code page.
 */
#include "desktop/common/ansi_limit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QValidator>

#include "platform/code_page.h"

namespace {

class AnsiLengthValidator : public QValidator {
 public:
  AnsiLengthValidator(int bytes, QObject* parent) : QValidator(parent), bytes_(bytes) {}
  State validate(QString& input, int&) const override {
    // Invalid makes the field drop the change. With a limit of 3, two double-byte characters count
    // 4 and are refused.
    return AnsiByteLength(input) <= bytes_ ? Acceptable : Invalid;
  }

 private:
  int bytes_;
};

}  // namespace

int AnsiByteLength(const QString& text) {
  return static_cast<int>(Utf8ToAnsiLossy(text.toStdString()).size());
}

void LimitAnsiBytes(QLineEdit* edit, int bytes) {
  // setValidator does not take ownership; as the validator's parent, the field deletes it.
  edit->setValidator(new AnsiLengthValidator(bytes, edit));
}

void LimitAnsiBytes(QComboBox* box, int bytes) {
  // A combo box that is not editable has no line edit and is left alone.
  if (QLineEdit* edit = box->lineEdit()) LimitAnsiBytes(edit, bytes);
}
