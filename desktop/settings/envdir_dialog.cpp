#include "desktop/settings/envdir_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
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

constexpr int kProcedure = 870;
constexpr int kBrowseProcedure = 872;
constexpr int kIndexList = 871;
constexpr int kBrowseIndexList = 873;

class EnvdirSettingsDialog : public QDialog {
 public:
  explicit EnvdirSettingsDialog(QWidget* owner) : QDialog(owner) {
    Ui::envdir().setupUi(this);
    ApplyDialogUnits(this);
    procedure_ = Control<QLineEdit>(this, kProcedure);
    indexList_ = Control<QLineEdit>(this, kIndexList);
    LimitAnsiBytes(procedure_, kMaxPath - 1);
    LimitAnsiBytes(indexList_, kMaxPath - 1);
    procedure_->setText(FromAnsi(ProcedureDirectory));
    indexList_->setText(FromAnsi(IndexListDirectory));
    connect(Control<QPushButton>(this, kBrowseProcedure), &QPushButton::clicked, this, [this] { Browse(procedure_); });
    connect(Control<QPushButton>(this, kBrowseIndexList), &QPushButton::clicked, this, [this] { Browse(indexList_); });
    connect(Control<QPushButton>(this, 1), &QPushButton::clicked, this, [this] { Ok(); });
    connect(Control<QPushButton>(this, 2), &QPushButton::clicked, this, [this] { done(2); });
    CenterWindow(this);
  }
  void reject() override { done(2); }

 private:
  void Browse(QLineEdit* field) {
    char result[kMaxPath] = "";
    RefRequest request;
    request.result = result;
    if (PtRef(this, request) == kRefConfirmed) field->setText(FromAnsi(result));
  }

  void Ok() {
    std::string procedure, indexList;
    if (!procedure_->text().isEmpty() && !TakeTypedPath(this, procedure_->text(), &procedure))
      return procedure_->setFocus();
    if (!indexList_->text().isEmpty() && !TakeTypedPath(this, indexList_->text(), &indexList))
      return indexList_->setFocus();
    std::snprintf(ProcedureDirectory, kMaxPath, "%s", procedure.c_str());
    std::snprintf(IndexListDirectory, kMaxPath, "%s", indexList.c_str());
    SaveSettingsReported(this);
    done(1);
  }

  QLineEdit* procedure_;
  QLineEdit* indexList_;
};

}  // namespace

int EnvdirDialog(QWidget* owner) {
  EnvdirSettingsDialog dialog(owner);
  return dialog.exec();
}
