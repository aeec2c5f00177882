#include "desktop/settings/environ_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>

#include "desktop/common/dialog_template.h"
#include "desktop/common/window_location.h"
#include "settings/settings.h"
#include "settings/settings_save.h"
#include "ui_environ_dialog.h"

namespace {

struct SwitchBox {
  int id;
  int32_t* setting;
};
const SwitchBox kBoxes[] = {
    {820, &BeepOnMediaExchange}, {821, &IndexListAutoGen},  {822, &SaveCheckOnExit},
    {823, &UseSystemMessageBox}, {824, &NoExitCheckOnExit}, {825, &CompressSpeed},
    {826, &MediaEjectOnMediaChange},
};

class EnvironSettingsDialog : public QDialog {
 public:
  explicit EnvironSettingsDialog(QWidget* owner) : QDialog(owner) {
    Ui::environ().setupUi(this);
    ApplyDialogUnits(this);
    for (const SwitchBox& b : kBoxes) Control<QCheckBox>(this, b.id)->setChecked(*b.setting == 1);
    connect(Control<QPushButton>(this, 1), &QPushButton::clicked, this, [this] {
      for (const SwitchBox& b : kBoxes) *b.setting = Control<QCheckBox>(this, b.id)->isChecked() ? 1 : 0;
      SaveSettingsReported(this);
      done(1);
    });
    connect(Control<QPushButton>(this, 2), &QPushButton::clicked, this, [this] { done(2); });
    CenterWindow(this);
  }
  void reject() override { done(2); }
};

}  // namespace

int EnvironDialog(QWidget* owner) {
  EnvironSettingsDialog dialog(owner);
  return dialog.exec();
}
