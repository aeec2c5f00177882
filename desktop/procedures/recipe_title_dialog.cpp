/*
 * Puts one text field over the caller's recipe, which it holds by reference. The field starts from
 * the stored title, and confirming ends the dialog only when the text converts and
 * StoreRecipeTitle takes it; the recipe is not touched by the class in any other way.
 */
#include "desktop/procedures/recipe_title_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <string>

#include "desktop/common/ansi_limit.h"
#include "desktop/common/dialog_template.h"
#include "desktop/common/typed_text.h"
#include "procedures/procedure_commands.h"
#include "ui_recipe_title_dialog.h"

namespace {

class RecipeTitleDialog : public QDialog {
 public:
  RecipeTitleDialog(QWidget* owner, Recipe& recipe) : QDialog(owner), recipe_(recipe) {
    ui_->setupUi(this);
    ApplyDialogUnits(this);
    title_ = ui_->id_840;
    LimitAnsiBytes(title_, static_cast<int>(kRecipeTitleMaxText));
    if (recipe_.title[0] != '\0') title_->setText(FromAnsi(recipe_.title));
    connect(ui_->id_1, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(ui_->id_2, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
  }

  // QDialog's own reject would end with 0. Esc and the close box come through here, so exec
  // returns IDCANCEL for them as well.
  void reject() override { done(IDCANCEL); }

 private:
  void Confirm() {
    std::string text;
    // The order matters: StoreRecipeTitle sees only a text that converted. If either step refuses,
    // the dialog stays open with the typed text kept.
    if (TakeTypedText(this, title_->text(), &text) && StoreRecipeTitle(this, recipe_, text.c_str()) == 1) {
      done(IDOK);
      return;
    }
    title_->setFocus();
  }

  Recipe& recipe_;
  const std::unique_ptr<Ui::proctitle> ui_ = std::make_unique<Ui::proctitle>();
  QLineEdit* title_;
};

}  // namespace

int EditRecipeTitle(QWidget* owner, Recipe& recipe) {
  RecipeTitleDialog dialog(owner, recipe);
  return dialog.exec();
}
