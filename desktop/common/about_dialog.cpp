#include "desktop/common/about_dialog.h"

#include <QLabel>
#include <algorithm>
#include <QPushButton>

#include "desktop/common/dialog_template.h"
#include "desktop/common/icons.h"
#include "shell/string_resources.h"
#include "ui_about_dialog.h"

AboutDialog::AboutDialog(QWidget* owner) : QDialog(owner) {
  Ui::about ui;
  ui.setupUi(this);
  ApplyDialogUnits(this);
  const QSize iconSize = ui.lbl_icon->size();
  ui.lbl_icon->setPixmap(
      QPixmap::fromImage(IconImage(IconId::kAboutIcon, std::min(iconSize.width(), iconSize.height()))));
  char version[40];
  LoadString(1, version, sizeof version);
  Control<QLabel>(this, 700)->setText(FromAnsi(version));
  connect(Control<QPushButton>(this, 1), &QPushButton::clicked, this, [this] { done(0); });
}

int ShowAboutBox(QWidget* owner) {
  AboutDialog dialog(owner);
  dialog.exec();
  return 0;
}
