#include "desktop/common/how_to_cook_dialog.h"

#include <QPushButton>
#include <QRadioButton>

#include "desktop/common/dialog_template.h"
#include "desktop/common/window_location.h"
#include "ui_how_to_cook_dialog.h"

HowToCookDialog::HowToCookDialog(QWidget* owner) : QDialog(owner) {
  Ui::howtocook ui;
  ui.setupUi(this);
  ApplyDialogUnits(this);
  QRadioButton* view = Control<QRadioButton>(this, kHowToCookView);
  view->setChecked(true);
  view->setFocus();
  connect(Control<QPushButton>(this, 1), &QPushButton::clicked, this, &HowToCookDialog::Run);
  connect(Control<QPushButton>(this, 2), &QPushButton::clicked, this, [this] { done(-1); });
  CenterWindow(this);
}

void HowToCookDialog::Run() {
  for (int id : {kHowToCookView, kHowToCookTest, kHowToCookIndex}) {
    if (Control<QRadioButton>(this, id)->isChecked()) {
      done(id);
      return;
    }
  }
}

void HowToCookDialog::reject() { done(-1); }

int ShowHowToCook(QWidget* owner) {
  HowToCookDialog dialog(owner);
  return dialog.exec();
}
