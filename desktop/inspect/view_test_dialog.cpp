#include "desktop/inspect/view_test_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <string>

#include "backup/backup_job.h"
#include "desktop/common/ansi_limit.h"
#include "desktop/common/dialog_template.h"
#include "desktop/common/ssref_dialog.h"
#include "desktop/common/typed_text.h"
#include "desktop/common/window_location.h"
#include "shell/message_ids.h"
#include "shell/run_services.h"
#include "ui_view_test_dialog.h"

namespace {

constexpr int kSaveSet = 582;
constexpr int kBrowse = 581;
constexpr int kNoWait = 580;

class ViewTestDialog : public QDialog {
 public:
  ViewTestDialog(QWidget* owner, ViewTestJob& job) : QDialog(owner), job_(job) {
    Ui::viewtest().setupUi(this);
    ApplyDialogUnits(this);
    name_ = Control<QLineEdit>(this, kSaveSet);
    LimitAnsiBytes(name_, 258);
    name_->setText(FromAnsi(job.saveSetName));
    Control<QCheckBox>(this, kNoWait)->setChecked((job.flags & VT_NO_WAIT_FIRST_MEDIUM) != 0);
    if (job.title != nullptr && job.title[0] != '\0') setWindowTitle(FromAnsi(job.title));
    connect(Control<QPushButton>(this, kBrowse), &QPushButton::clicked, this, [this] {
      char result[kMaxPath] = "";
      RefRequest request;
      request.mode = 1;
      request.mask = "*.001";
      request.result = result;
      if (SsRef(this, request) == kRefConfirmed) name_->setText(FromAnsi(result));
    });
    connect(Control<QPushButton>(this, 1), &QPushButton::clicked, this, [this] { Run(); });
    connect(Control<QPushButton>(this, 2), &QPushButton::clicked, this, [this] { done(2); });
    CenterWindow(this);
  }

  void reject() override { done(2); }

 private:
  void Run() {
    if (name_->text().isEmpty()) {
      msgbox(this, msg(kMsgNoSaveSetName), kBoxTitle, MB_ICONEXCLAMATION);
      name_->setFocus();
      return;
    }
    std::string name;
    if (!TakeTypedPath(this, name_->text(), &name)) return name_->setFocus();
    std::snprintf(job_.saveSetName, kMaxPath, "%s", name.c_str());
    SetFlagFromCheck(job_.flags, VT_NO_WAIT_FIRST_MEDIUM, Control<QCheckBox>(this, kNoWait)->isChecked() ? 1 : 0, 0);
    done(1);
  }

  ViewTestJob& job_;
  QLineEdit* name_;
};

}  // namespace

int ChooseSaveSet(QWidget* owner, ViewTestJob& job) {
  ViewTestDialog dialog(owner, job);
  return dialog.exec();
}
