/*
 * Builds the About box from its template, adds the icon and the version text at run time, and runs
 * it modally.
 */
#include "desktop/common/about_dialog.h"

#include <QLabel>
#include <algorithm>
#include <QPushButton>

#include "desktop/common/dialog_template.h"
#include "desktop/common/icons.h"
#include "shell/string_resources.h"
#include "ui_about_dialog.h"

AboutDialog::AboutDialog(QWidget* owner) : QDialog(owner), ui_(std::make_unique<Ui::about>()) {
  ui_->setupUi(this);
  ApplyDialogUnits(this);
  const QSize iconSize = ui_->lbl_icon->size();
  // The label's size is in pixels only after ApplyDialogUnits. The shorter side counts: a label of
  // 40 by 32 gets an icon of 32.
  ui_->lbl_icon->setPixmap(
      QPixmap::fromImage(IconImage(IconId::kAboutIcon, std::min(iconSize.width(), iconSize.height()))));
  char version[40];
  LoadString(1, version, sizeof version);
  ui_->id_700->setText(FromAnsi(version));
  connect(ui_->id_1, &QPushButton::clicked, this, [this] { done(0); });
}

// Defined here because the header only declares Ui::about, and the unique_ptr needs the complete
// type to delete it.
AboutDialog::~AboutDialog() = default;

int ShowAboutBox(QWidget* owner) {
  AboutDialog dialog(owner);
  dialog.exec();
  return 0;
}
