/*
 * Edits the two directory settings, ProcedureDirectory and IndexListDirectory. The fields start
 * from the global buffers, and Browse fills either one from the directory picker. Ok converts both
 * texts first, then copies them to the globals, and only then saves the settings, so a refused
 * path leaves both globals as they were.
 */
#include "desktop/settings/envdir_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <memory>
#include <string>

#include "desktop/common/ansi_limit.h"
#include "desktop/common/dialog_template.h"
#include "desktop/common/ptref_dialog.h"
#include "desktop/common/typed_text.h"
#include "desktop/common/window_location.h"
#include "settings/settings.h"
#include "settings/settings_save.h"
#include "ui_envdir_dialog.h"

namespace {

class EnvdirSettingsDialog : public QDialog {
 public:
  explicit EnvdirSettingsDialog(QWidget* owner) : QDialog(owner) {
    ui_->setupUi(this);
    ApplyDialogUnits(this);
    procedure_ = ui_->id_870;
    indexList_ = ui_->id_871;
    // One byte less than the kMaxPath used when storing, which leaves room for the terminating
    // NUL.
    LimitAnsiBytes(procedure_, kMaxPath - 1);
    LimitAnsiBytes(indexList_, kMaxPath - 1);
    procedure_->setText(FromAnsi(ProcedureDirectory));
    indexList_->setText(FromAnsi(IndexListDirectory));
    connect(ui_->id_872, &QPushButton::clicked, this, [this] { Browse(procedure_); });
    connect(ui_->id_873, &QPushButton::clicked, this, [this] { Browse(indexList_); });
    connect(ui_->id_1, &QPushButton::clicked, this, [this] { Ok(); });
    connect(ui_->id_2, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    CenterWindow(this);
  }
  void reject() override { done(IDCANCEL); }

 private:
  // Serves both browse buttons. The field is replaced only when the picker was confirmed;
  // otherwise its text stays.
  void Browse(QLineEdit* field) {
    char result[kMaxPath] = "";
    RefRequest request;
    request.result = result;
    if (PtRef(this, request) == kRefConfirmed) field->setText(FromAnsi(result));
  }

  void Ok() {
    std::string procedure, indexList;
    // An empty field skips the conversion and leaves its string empty, so OK can clear a
    // directory. A refused path keeps the dialog open with the focus on its field.
    if (!procedure_->text().isEmpty() && !TakeTypedPath(this, procedure_->text(), &procedure))
      return procedure_->setFocus();
    if (!indexList_->text().isEmpty() && !TakeTypedPath(this, indexList_->text(), &indexList))
      return indexList_->setFocus();
    std::snprintf(ProcedureDirectory, kMaxPath, "%s", procedure.c_str());
    std::snprintf(IndexListDirectory, kMaxPath, "%s", indexList.c_str());
    SaveSettingsReported(this);
    done(IDOK);
  }

  const std::unique_ptr<Ui::envdir> ui_ = std::make_unique<Ui::envdir>();
  QLineEdit* procedure_;
  QLineEdit* indexList_;
};

}  // namespace

int EnvdirDialog(QWidget* owner) {
  EnvdirSettingsDialog dialog(owner);
  return dialog.exec();
}
