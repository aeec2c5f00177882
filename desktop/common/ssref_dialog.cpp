/*
 * Runs a modal file picker whose lists follow the process's current directory. Changing drive or
 * directory calls Refill, which redraws the path, mask and both lists; picking a file only copies
 * its name into the edit field. Confirm reads that field alone, so typed and picked names take the
 * same path into the caller's request.
 */
#include "desktop/common/ssref_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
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
#include "shell/shorten_path.h"
#include "ui_ssref_dialog.h"

namespace {

class SsrefDialog : public QDialog {
 public:
  SsrefDialog(QWidget* owner, RefRequest& request) : QDialog(owner), request_(request) {
    ui_->setupUi(this);
    ApplyDialogUnits(this);
    drives_ = ui_->id_510;
    directories_ = ui_->id_512;
    files_ = ui_->id_511;
    name_ = ui_->id_513;
    // The four widget pointers must be set before this call, because it already runs Refill to
    // show the starting directory.
    ConnectRefNavigation(this, drives_, directories_, [this] { Refill(); });
    connect(files_, &QListWidget::itemSelectionChanged, this, [this] {
      // Refilling the list can leave nothing selected; the name field then keeps its text.
      if (const QListWidgetItem* chosen = SelectedItem(files_)) name_->setText(chosen->text());
    });
    connect(files_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
      name_->setText(item->text());
      Confirm();
    });
    connect(ui_->id_1, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(ui_->id_2, &QPushButton::clicked, this, [this] { done(kRefCancelled); });
  }

  void reject() override { done(kRefCancelled); }

 private:
  void Refill() {
    const std::string dir = RefCurrentDirectory();
    ui_->id_515->setText(FromAnsi(ShortenPath(dir.c_str(), 46)));
    FillDirectoryList(directories_);
    ui_->id_514->setText(FromAnsi(request_.mask ? request_.mask : ""));
    FillFileList(files_, request_.mask);
  }

  // A refusal in either check returns early, leaving the dialog open and the caller's buffer
  // untouched.
  void Confirm() {
    std::string name;
    if (!TakeTypedText(this, name_->text(), &name)) return;
    std::string answer;
    if (!AcceptAnswer(this, SsrefAnswer(name, request_.mode, &answer))) return;
    // The caller's buffer must hold kMaxPath bytes, terminator included.
    std::snprintf(request_.result, kMaxPath, "%s", answer.c_str());
    done(kRefConfirmed);
  }

  RefRequest& request_;
  const std::unique_ptr<Ui::ssref> ui_ = std::make_unique<Ui::ssref>();
  QComboBox* drives_;
  QListWidget* directories_;
  QListWidget* files_;
  QLineEdit* name_;
};

}  // namespace

int SsRef(QWidget* owner, RefRequest& request) {
  int result = 0;
  // When Take supplies a result, no dialog is built.
  if (RefDialogAnswers::Take(request, &result)) return result;
  SsrefDialog dialog(owner, request);
  return dialog.exec();
}
