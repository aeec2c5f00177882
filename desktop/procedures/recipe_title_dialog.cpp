#include "desktop/procedures/recipe_title_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "desktop/common/ansi_limit.h"
#include "desktop/common/dialog_template.h"
#include "desktop/common/typed_text.h"
#include "procedures/procedure_commands.h"
#include "ui_recipe_title_dialog.h"

namespace {

constexpr int kTitle = 840;

class RecipeTitleDialog : public QDialog {
 public:
  RecipeTitleDialog(QWidget* owner, Recipe& recipe) : QDialog(owner), recipe_(recipe) {
    Ui::proctitle().setupUi(this);
    ApplyDialogUnits(this);
    title_ = Control<QLineEdit>(this, kTitle);
    LimitAnsiBytes(title_, static_cast<int>(kRecipeTitleMaxText));
    if (recipe_.title[0] != '\0') title_->setText(FromAnsi(recipe_.title));
    connect(Control<QPushButton>(this, 1), &QPushButton::clicked, this, [this] { Confirm(); });
    connect(Control<QPushButton>(this, 2), &QPushButton::clicked, this, [this] { done(2); });
  }

  void reject() override { done(2); }

 private:
  void Confirm() {
    std::string text;
    if (TakeTypedText(this, title_->text(), &text) && StoreRecipeTitle(this, recipe_, text.c_str()) == 1) {
      done(1);
      return;
    }
    title_->setFocus();
  }

  Recipe& recipe_;
  QLineEdit* title_;
};

}  // namespace

int EditRecipeTitle(QWidget* owner, Recipe& recipe) {
  RecipeTitleDialog dialog(owner, recipe);
  return dialog.exec();
}
