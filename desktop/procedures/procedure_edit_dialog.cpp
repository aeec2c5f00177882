/*
 * Shows the recipes of the global RecipeList in a modal dialog and lets the user change them. Row
 * numbers serve as indexes into RecipeList, so the list widget is refilled after recipes are
 * added, renamed or deleted. Changes go straight into RecipeList, and leaving with Close does not
 * undo them. EditProcedure hands the caller the result that End sets.
 */
#include "desktop/procedures/procedure_edit_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <memory>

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

// Edits a job in recipe mode: IDOK confirmed, IDCANCEL cancelled.
int EditRecipeJob(QWidget* owner, Recipe& recipe) {
  // The flag is global and stays set only while the job dialog is open; it is cleared whether the
  // user confirms or cancels.
  RecipeEditMode = 1;
  const int result = EditBackupJob(owner, recipe.job);
  RecipeEditMode = 0;
  return result;
}

// The controls: 850 the recipe list, 851 New, 855 Modify, 852 Delete,
// 854 Delete all, 853 quit after the procedure, 1 Run, 2 Close.
class ProcedureEditDialog : public QDialog {
 public:
  explicit ProcedureEditDialog(QWidget* owner) : QDialog(owner) {
    ui_->setupUi(this);
    ApplyDialogUnits(this);
    list_ = ui_->id_850;
    FillRecipeList();
    ui_->id_853->setChecked(QuitAfterProcedure == 1);
    // Modify and Delete stay off until the list receives the focus while it has rows; see
    // eventFilter.
    ui_->id_855->setEnabled(false);
    ui_->id_852->setEnabled(false);
    if (list_->count() == 0) EnableRunAndDeleteAll(false);
    list_->installEventFilter(this);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
      Rename();
      ui_->id_851->setFocus();
    });
    connect(ui_->id_851, &QPushButton::clicked, this, [this] { New(); });
    connect(ui_->id_855, &QPushButton::clicked, this, [this] { Modify(); });
    connect(ui_->id_852, &QPushButton::clicked, this, [this] { Delete(); });
    connect(ui_->id_854, &QPushButton::clicked, this, [this] { DeleteAll(); });
    connect(ui_->id_1, &QPushButton::clicked, this, [this] { End(1); });
    connect(ui_->id_2, &QPushButton::clicked, this, [this] { End(2); });
  }

  // Escape and the window's close box arrive here; going through End stores the check box and
  // gives 2 instead of Qt's 0.
  void reject() override { End(2); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == list_ && event->type() == QEvent::FocusIn && list_->count() > 0) {
      ui_->id_855->setEnabled(true);
      ui_->id_852->setEnabled(true);
    }
    // The event is only observed and passed on, so the list still handles its focus as usual.
    return QDialog::eventFilter(watched, event);
  }

 private:
  void EnableRunAndDeleteAll(bool on) {
    ui_->id_854->setEnabled(on);
    ui_->id_1->setEnabled(on);
  }

  void FillRecipeList() {
    list_->clear();
    for (const Recipe& r : RecipeList) list_->addItem(FromAnsi(r.title));
  }

  // The recipe of the selected row, or null when no row is selected.
  Recipe* Selected(int* row) {
    *row = list_->currentRow();
    // A current row can exist without being selected, so both are checked.
    if (*row < 0 || list_->selectedItems().isEmpty()) return nullptr;
    return RecipeAt(static_cast<size_t>(*row));
  }

  // Refilling loses the scroll position, so the given row is put back at the top as far as the
  // list allows: after deleting row 4 of five, min(4, 3) takes row 3. Nothing is selected
  // afterwards, so Modify and Delete do nothing until a row is picked.
  void RefillWithTopRow(int row) {
    FillRecipeList();
    if (list_->count() == 0) return;
    const int top = std::min(row, list_->count() - 1);
    list_->scrollToItem(list_->item(top), QAbstractItemView::PositionAtTop);
    list_->setCurrentRow(-1);
    list_->clearSelection();
  }

  // Works on a local recipe that is appended only after both dialogs are confirmed; cancelling
  // either leaves RecipeList as it was.
  void New() {
    Recipe recipe = EmptyRecipe();
    if (EditRecipeTitle(this, recipe) != IDOK) return;
    if (EditRecipeJob(this, recipe) != IDOK) return;
    AppendRecipe(recipe);
    FillRecipeList();
    if (list_->count() > 0) EnableRunAndDeleteAll(true);
  }

  void Modify() {
    int row = -1;
    // Edits the stored recipe in place. Only its job is handed over, so the title shown in the row
    // stays right without a refill.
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
    // Checked before the question, so the user is not asked when no row is selected.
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

  // Used once the list is empty. Close and the check box stay usable, and the focus moves to New
  // because the button just pressed is now disabled.
  void DisableAllButNew() {
    ui_->id_855->setEnabled(false);
    ui_->id_852->setEnabled(false);
    EnableRunAndDeleteAll(false);
    ui_->id_851->setFocus();
  }

  void End(int result) {
    // Stored for Close as well as Run, so the choice outlives the dialog either way.
    QuitAfterProcedure = ui_->id_853->isChecked() ? 1 : 0;
    done(result);
  }

  const std::unique_ptr<Ui::procedit> ui_ = std::make_unique<Ui::procedit>();
  QListWidget* list_;
};

}  // namespace

// Blocks until the dialog ends; 1 means Run and 2 means Close.
int EditProcedure(QWidget* owner) {
  ProcedureEditDialog dialog(owner);
  return dialog.exec();
}
