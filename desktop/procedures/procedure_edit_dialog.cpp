#include "desktop/procedures/procedure_edit_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "desktop/backup/backup_dialog.h"
#include "desktop/common/dialog_template.h"
#include "desktop/common/message_box_dialog.h"
#include "desktop/procedures/recipe_title_dialog.h"
#include "procedures/recipe.h"
#include "settings/settings.h"
#include "shell/message_ids.h"
#include "shell/run_services.h"
#include "ui_procedure_edit_dialog.h"

namespace {

constexpr int kRecipes = 850;
constexpr int kNew = 851;
constexpr int kModify = 855;
constexpr int kDelete = 852;
constexpr int kDeleteAll = 854;
constexpr int kQuitAfter = 853;

// Edits a job in recipe mode: 1 confirmed, 2 cancelled.
int EditRecipeJob(QWidget* owner, Recipe& recipe) {
  RecipeEditMode = 1;
  const int result = EditBackupJob(owner, recipe.job);
  RecipeEditMode = 0;
  return result;
}

class ProcedureEditDialog : public QDialog {
 public:
  explicit ProcedureEditDialog(QWidget* owner) : QDialog(owner) {
    Ui::procedit().setupUi(this);
    ApplyDialogUnits(this);
    list_ = Control<QListWidget>(this, kRecipes);
    FillRecipeList();
    Control<QCheckBox>(this, kQuitAfter)->setChecked(QuitAfterProcedure == 1);
    Enable(kModify, false);
    Enable(kDelete, false);
    if (list_->count() == 0) EnableRunAndDeleteAll(false);
    list_->installEventFilter(this);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
      Rename();
      Button(kNew)->setFocus();
    });
    connect(Button(kNew), &QPushButton::clicked, this, [this] { New(); });
    connect(Button(kModify), &QPushButton::clicked, this, [this] { Modify(); });
    connect(Button(kDelete), &QPushButton::clicked, this, [this] { Delete(); });
    connect(Button(kDeleteAll), &QPushButton::clicked, this, [this] { DeleteAll(); });
    connect(Button(1), &QPushButton::clicked, this, [this] { End(1); });
    connect(Button(2), &QPushButton::clicked, this, [this] { End(2); });
  }

  void reject() override { End(2); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == list_ && event->type() == QEvent::FocusIn && list_->count() > 0) {
      Enable(kModify, true);
      Enable(kDelete, true);
    }
    return QDialog::eventFilter(watched, event);
  }

 private:
  QPushButton* Button(int id) { return Control<QPushButton>(this, id); }
  void Enable(int id, bool on) { Button(id)->setEnabled(on); }
  void EnableRunAndDeleteAll(bool on) {
    Enable(kDeleteAll, on);
    Enable(1, on);
  }

  void FillRecipeList() {
    list_->clear();
    for (const Recipe& r : RecipeList) list_->addItem(FromAnsi(r.title));
  }

  // The recipe of the selected row, or null when no row is selected.
  Recipe* Selected(int* row) {
    *row = list_->currentRow();
    if (*row < 0 || list_->selectedItems().isEmpty()) return nullptr;
    return RecipeAt(static_cast<size_t>(*row));
  }

  void RefillWithTopRow(int row) {
    FillRecipeList();
    if (list_->count() == 0) return;
    const int top = std::min(row, list_->count() - 1);
    list_->scrollToItem(list_->item(top), QAbstractItemView::PositionAtTop);
    list_->setCurrentRow(-1);
    list_->clearSelection();
  }

  void New() {
    Recipe recipe = EmptyRecipe();
    if (EditRecipeTitle(this, recipe) != 1) return;
    if (EditRecipeJob(this, recipe) != 1) return;
    AppendRecipe(recipe);
    FillRecipeList();
    if (list_->count() > 0) EnableRunAndDeleteAll(true);
  }

  void Modify() {
    int row = -1;
    if (Recipe* recipe = Selected(&row)) EditRecipeJob(this, *recipe);
  }

  void Rename() {
    int row = -1;
    Recipe* recipe = Selected(&row);
    if (recipe == nullptr) return;
    EditRecipeTitle(this, *recipe);
    RefillWithTopRow(row);
  }

  void Delete() {
    int row = -1;
    if (Selected(&row) == nullptr) return;
    if (msgbox(this, msg(kMsgAskDeleteRecipe), kBoxTitle, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    DeleteRecipeAt(static_cast<size_t>(row));
    RefillWithTopRow(row);
    if (list_->count() == 0) DisableAllButNew();
  }

  void DeleteAll() {
    if (msgbox(this, msg(kMsgAskDeleteAllRecipes), kBoxTitle, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    FreeRecipes();
    FillRecipeList();
    DisableAllButNew();
  }

  void DisableAllButNew() {
    Enable(kModify, false);
    Enable(kDelete, false);
    EnableRunAndDeleteAll(false);
    Button(kNew)->setFocus();
  }

  void End(int result) {
    QuitAfterProcedure = Control<QCheckBox>(this, kQuitAfter)->isChecked() ? 1 : 0;
    done(result);
  }

  QListWidget* list_;
};

}  // namespace

int EditProcedure(QWidget* owner) {
  ProcedureEditDialog dialog(owner);
  return dialog.exec();
}
