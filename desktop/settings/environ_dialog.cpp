/*
 * Connects seven check boxes to integer settings through one table, which is read when the dialog
 * opens and written back on OK before the settings are saved. Until then the globals stay
 * untouched, so Cancel has nothing to undo.
 */
#include "desktop/settings/environ_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <memory>

#include "desktop/common/dialog_template.h"
#include "desktop/common/window_location.h"
#include "settings/settings.h"
#include "settings/settings_save.h"
#include "ui_environ_dialog.h"

namespace {

// Pairs a box with the address of its global setting; a further switch needs only another row in
// the table.
struct SwitchBox {
  QCheckBox* Ui::environ::*box;
  int32_t* setting;
};
const SwitchBox kBoxes[] = {
    {&Ui::environ::id_820, &BeepOnMediaExchange}, {&Ui::environ::id_821, &IndexListAutoGen},
    {&Ui::environ::id_822, &SaveCheckOnExit},     {&Ui::environ::id_823, &UseSystemMessageBox},
    {&Ui::environ::id_824, &NoExitCheckOnExit},   {&Ui::environ::id_825, &CompressSpeed},
    {&Ui::environ::id_826, &MediaEjectOnMediaChange},
};

class EnvironSettingsDialog : public QDialog {
 public:
  explicit EnvironSettingsDialog(QWidget* owner) : QDialog(owner) {
    ui_->setupUi(this);
    ApplyDialogUnits(this);
    // Only the exact value 1 shows as ticked. A setting of 5 appears unticked and becomes 0 on OK,
    // even if the user never touched its box.
    for (const SwitchBox& b : kBoxes) (ui_.get()->*b.box)->setChecked(*b.setting == 1);
    connect(ui_->id_1, &QPushButton::clicked, this, [this] {
      for (const SwitchBox& b : kBoxes) *b.setting = (ui_.get()->*b.box)->isChecked() ? 1 : 0;
      SaveSettingsReported(this);
      done(IDOK);
    });
    connect(ui_->id_2, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    CenterWindow(this);
  }
  void reject() override { done(IDCANCEL); }

 private:
  const std::unique_ptr<Ui::environ> ui_ = std::make_unique<Ui::environ>();
};

}  // namespace

int EnvironDialog(QWidget* owner) {
  EnvironSettingsDialog dialog(owner);
  return dialog.exec();
}
