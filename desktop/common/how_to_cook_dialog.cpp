/*
 * Offers three ways to go on as radio buttons and returns the chosen one's id as the dialog's
 * result, or -1 when the user cancels.
 */
#include "desktop/common/how_to_cook_dialog.h"

#include <QPushButton>
#include <QRadioButton>
#include <utility>

#include "desktop/common/dialog_template.h"
#include "desktop/common/window_location.h"
#include "ui_how_to_cook_dialog.h"

HowToCookDialog::HowToCookDialog(QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::howtocook>()) {
  ui_->setupUi(this);
  ApplyDialogUnits(this);
  QRadioButton* view = ui_->id_890;
  // One way is checked from the start, so Run finds a choice even when the user picks none.
  view->setChecked(true);
  view->setFocus();
  connect(ui_->id_1, &QPushButton::clicked, this, &HowToCookDialog::Run);
  connect(ui_->id_2, &QPushButton::clicked, this, [this] { done(-1); });
  CenterWindow(this);
}

HowToCookDialog::~HowToCookDialog() = default;

// The dialog's result is the id of the chosen way.
void HowToCookDialog::Run() {
  const std::pair<QRadioButton*, int> ways[] = {
      {ui_->id_890, kHowToCookView}, {ui_->id_891, kHowToCookTest}, {ui_->id_892, kHowToCookIndex}};
  // The first checked button ends the dialog with its id; with none checked it would stay open.
  for (const auto& [button, id] : ways) {
    if (button->isChecked()) {
      done(id);
      return;
    }
  }
}

// Escape and the close button must also give -1, as QDialog's own reject would return 0.
void HowToCookDialog::reject() { done(-1); }

int ShowHowToCook(QWidget* owner) {
  HowToCookDialog dialog(owner);
  return dialog.exec();
}
