/*
 * Lets the user walk through drives and directories and hands the chosen path back in the caller's
 * request. PtRef takes a queued answer if there is one and otherwise runs the dialog modally;
 * navigation refills the list and the name field, and Confirm checks the text before it closes the
 * dialog.
 */
#include "desktop/common/ptref_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cstdio>
#include <memory>

#include "desktop/common/dialog_template.h"
#include "desktop/common/ref_dialog_answers.h"
#include "desktop/common/ref_lists.h"
#include "desktop/common/typed_text.h"
#include "shell/ref_navigation.h"
#include "ui_ptref_dialog.h"

namespace {

class PtrefDialog : public QDialog {
 public:
  PtrefDialog(QWidget* owner, RefRequest& request) : QDialog(owner), request_(request) {
    ui_->setupUi(this);
    ApplyDialogUnits(this);
    drives_ = ui_->id_501;
    directories_ = ui_->id_500;
    name_ = ui_->id_502;
    // This calls Refill at once, so the three control pointers must be set before it.
    ConnectRefNavigation(this, drives_, directories_, [this] { Refill(); });
    connect(ui_->id_1, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(ui_->id_2, &QPushButton::clicked, this, [this] { done(kRefCancelled); });
  }

  // QDialog's own reject would end with 0 instead of kRefCancelled.
  void reject() override { done(kRefCancelled); }

 private:
  void Refill() {
    name_->setText(FromAnsi(RefCurrentDirectory()));
    FillDirectoryList(directories_);
  }

  void Confirm() {
    std::string text;
    // Either check failing leaves the dialog open and request_.result unchanged.
    if (!TakeTypedText(this, name_->text(), &text)) return;
    std::string answer;
    if (!AcceptAnswer(this, PtrefAnswer(text, &answer))) return;
    std::snprintf(request_.result, kMaxPath, "%s", answer.c_str());
    done(kRefConfirmed);
  }

  RefRequest& request_;
  const std::unique_ptr<Ui::ptref> ui_ = std::make_unique<Ui::ptref>();
  QComboBox* drives_;
  QListWidget* directories_;
  QLineEdit* name_;
};

}  // namespace

int PtRef(QWidget* owner, RefRequest& request) {
  int result = 0;
  if (RefDialogAnswers::Take(request, &result)) return result;
  PtrefDialog dialog(owner, request);
  return dialog.exec();
}
