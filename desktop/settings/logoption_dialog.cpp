#include "desktop/settings/logoption_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <string>

#include "desktop/common/ansi_limit.h"
#include "desktop/common/dialog_template.h"
#include "desktop/common/ptref_dialog.h"
#include "desktop/common/ssref_dialog.h"
#include "desktop/common/typed_text.h"
#include "desktop/common/window_location.h"
#include "settings/settings.h"
#include "settings/settings_save.h"
#include "ui_logoption_dialog.h"

namespace {

constexpr int kNone = 906;
constexpr int kAutomatic = 905;
constexpr int kNamed = 904;
constexpr int kAutoPath = 903;
constexpr int kBrowseAutoPath = 902;
constexpr int kLogName = 900;
constexpr int kBrowseLogName = 901;

class LogOptionSettingsDialog : public QDialog {
 public:
  explicit LogOptionSettingsDialog(QWidget* owner) : QDialog(owner) {
    Ui::logoption().setupUi(this);
    ApplyDialogUnits(this);
    autoPath_ = Control<QLineEdit>(this, kAutoPath);
    logName_ = Control<QLineEdit>(this, kLogName);
    LimitAnsiBytes(autoPath_, 258);
    LimitAnsiBytes(logName_, 258);
    autoPath_->setText(FromAnsi(LogAutoPath));
    logName_->setText(FromAnsi(LogName));
    const int current = LogAction == 0 ? kNone : LogAction == 2 ? kNamed : kAutomatic;
    for (int id : {kNone, kAutomatic, kNamed}) {
      connect(Control<QRadioButton>(this, id), &QRadioButton::clicked, this, [this, id] {
        picked_ = true;
        Apply(id, true);
      });
    }
    Control<QRadioButton>(this, current)->setChecked(true);
    Apply(current, false);
    Control<QRadioButton>(this, current)->setFocus();
    connect(Control<QPushButton>(this, kBrowseAutoPath), &QPushButton::clicked, this, [this] {
      char result[kMaxPath] = "";
      RefRequest request;
      request.result = result;
      if (PtRef(this, request) == kRefConfirmed) autoPath_->setText(FromAnsi(result));
    });
    connect(Control<QPushButton>(this, kBrowseLogName), &QPushButton::clicked, this, [this] {
      char result[kMaxPath] = "";
      RefRequest request;
      request.mask = "*.*";
      request.result = result;
      if (SsRef(this, request) == kRefConfirmed) logName_->setText(FromAnsi(result));
    });
    connect(Control<QPushButton>(this, 1), &QPushButton::clicked, this, [this] { Ok(); });
    connect(Control<QPushButton>(this, 2), &QPushButton::clicked, this, [this] { done(2); });
    CenterWindow(this);
  }
  void reject() override { done(2); }

 private:
  // The row of the choice: which path controls are enabled, and where the
  // focus goes after a click.
  void Apply(int choice, bool moveFocus) {
    const bool automatic = choice == kAutomatic;
    const bool named = choice == kNamed;
    autoPath_->setEnabled(automatic);
    Control<QPushButton>(this, kBrowseAutoPath)->setEnabled(automatic);
    logName_->setEnabled(named);
    Control<QPushButton>(this, kBrowseLogName)->setEnabled(named);
    if (!moveFocus) return;
    if (automatic)
      autoPath_->setFocus();
    else if (named)
      logName_->setFocus();
    else
      Control<QRadioButton>(this, kNone)->setFocus();
  }

  void Ok() {
    if (Control<QRadioButton>(this, kNone)->isChecked()) {
      LogAction = 0;
    } else {
      std::string autoPath, logName;
      if (!TakeTypedPath(this, autoPath_->text(), &autoPath)) return autoPath_->setFocus();
      if (!TakeTypedPath(this, logName_->text(), &logName)) return logName_->setFocus();
      const bool automatic = Control<QRadioButton>(this, kAutomatic)->isChecked();
      if (automatic && autoPath.empty()) return autoPath_->setFocus();
      if (!automatic && logName.empty()) return logName_->setFocus();
      std::snprintf(LogAutoPath, kMaxPath, "%s", autoPath.c_str());
      std::snprintf(LogName, kMaxPath, "%s", logName.c_str());
      // A value outside 0 to 2 means the automatic log too; it stays as it
      // was read unless the user picked a choice.
      const bool keepRead = automatic && !picked_ && (LogAction < 0 || LogAction > 2);
      if (!keepRead) LogAction = automatic ? 1 : 2;
    }
    SaveSettingsReported(this);
    done(1);
  }

  QLineEdit* autoPath_;
  QLineEdit* logName_;
  bool picked_ = false;
};

}  // namespace

int LogOptionDialog(QWidget* owner) {
  LogOptionSettingsDialog dialog(owner);
  return dialog.exec();
}
