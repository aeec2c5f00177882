/*
 * Chooses between no log, an automatic log and a named log, and edits the path that belongs to
 * each kind. The radio buttons drive Apply, which enables only the controls of the current choice.
 * Ok checks the paths, stores them with LogAction and saves the settings. picked_ records whether
 * the user clicked a choice, which decides if an unusual LogAction survives OK.
 */
#include "desktop/settings/logoption_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <memory>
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

class LogOptionSettingsDialog : public QDialog {
 public:
  explicit LogOptionSettingsDialog(QWidget* owner) : QDialog(owner) {
    ui_->setupUi(this);
    ApplyDialogUnits(this);
    autoPath_ = ui_->id_903;
    logName_ = ui_->id_900;
    LimitAnsiBytes(autoPath_, 258);
    LimitAnsiBytes(logName_, 258);
    autoPath_->setText(FromAnsi(LogAutoPath));
    logName_->setText(FromAnsi(LogName));
    // The choices: 906 no log, 905 the automatic log, 904 a named log.
    QRadioButton* current = LogAction == 0 ? ui_->id_906 : LogAction == 2 ? ui_->id_904 : ui_->id_905;
    for (QRadioButton* choice : {ui_->id_906, ui_->id_905, ui_->id_904}) {
      // clicked is not emitted by setChecked, so the preselection below does not count as a pick
      // by the user.
      connect(choice, &QRadioButton::clicked, this, [this, choice] {
        picked_ = true;
        Apply(choice, true);
      });
    }
    current->setChecked(true);
    // Called by hand because setChecked runs no click handler; without it the path controls would
    // not match the preselected choice. The focus is set separately on the next line.
    Apply(current, false);
    current->setFocus();
    connect(ui_->id_902, &QPushButton::clicked, this, [this] {
      char result[kMaxPath] = "";
      RefRequest request;
      request.result = result;
      if (PtRef(this, request) == kRefConfirmed) autoPath_->setText(FromAnsi(result));
    });
    connect(ui_->id_901, &QPushButton::clicked, this, [this] {
      char result[kMaxPath] = "";
      RefRequest request;
      request.mask = "*.*";
      request.result = result;
      if (SsRef(this, request) == kRefConfirmed) logName_->setText(FromAnsi(result));
    });
    connect(ui_->id_1, &QPushButton::clicked, this, [this] { Ok(); });
    connect(ui_->id_2, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    CenterWindow(this);
  }
  void reject() override { done(IDCANCEL); }

 private:
  // The row of the choice: which path controls are enabled, and where the
  // focus goes after a click.
  void Apply(QRadioButton* choice, bool moveFocus) {
    const bool automatic = choice == ui_->id_905;
    const bool named = choice == ui_->id_904;
    // Each path field and its browse button switch together, and with no log chosen all four are
    // disabled.
    autoPath_->setEnabled(automatic);
    ui_->id_902->setEnabled(automatic);
    logName_->setEnabled(named);
    ui_->id_901->setEnabled(named);
    if (!moveFocus) return;
    if (automatic)
      autoPath_->setFocus();
    else if (named)
      logName_->setFocus();
    else
      ui_->id_906->setFocus();
  }

  void Ok() {
    // With no log, the path fields are neither checked nor stored, so LogAutoPath and LogName keep
    // their earlier values.
    if (ui_->id_906->isChecked()) {
      LogAction = 0;
    } else {
      std::string autoPath, logName;
      // Both paths are converted, including the one in the disabled field, because both are
      // stored. A refusal ends Ok before any setting has changed.
      if (!TakeTypedPath(this, autoPath_->text(), &autoPath)) return autoPath_->setFocus();
      if (!TakeTypedPath(this, logName_->text(), &logName)) return logName_->setFocus();
      const bool automatic = ui_->id_905->isChecked();
      // Only the path of the chosen kind must be filled in; the other one may be stored empty.
      if (automatic && autoPath.empty()) return autoPath_->setFocus();
      if (!automatic && logName.empty()) return logName_->setFocus();
      std::snprintf(LogAutoPath, kMaxPath, "%s", autoPath.c_str());
      std::snprintf(LogName, kMaxPath, "%s", logName.c_str());
      // A value outside 0 to 2 means the automatic log too; it stays as it
      // was read unless the user picked a choice.
      const bool keepRead = automatic && !picked_ && (LogAction < 0 || LogAction > 2);
      // With a LogAction of 7 and no click, OK leaves 7. After a click on the automatic log it
      // becomes 1, and after one on the named log 2.
      if (!keepRead) LogAction = automatic ? 1 : 2;
    }
    SaveSettingsReported(this);
    done(IDOK);
  }

  const std::unique_ptr<Ui::logoption> ui_ = std::make_unique<Ui::logoption>();
  QLineEdit* autoPath_;
  QLineEdit* logName_;
  // Set by any click on a choice, even on the one already checked, and never reset while the
  // dialog lives.
  bool picked_ = false;
};

}  // namespace

int LogOptionDialog(QWidget* owner) {
  LogOptionSettingsDialog dialog(owner);
  return dialog.exec();
}
