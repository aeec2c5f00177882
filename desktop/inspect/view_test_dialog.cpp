/*
 * Asks for a save set name and one flag, working on the caller's job by reference. The name can be
 * typed or fetched through the SsRef picker, which only fills the edit field. Run validates and
 * converts that field, and writes to the job only after both checks pass, so cancelling or a
 * refused name leaves the job as it was.
 */
#include "desktop/inspect/view_test_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <memory>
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

class ViewTestDialog : public QDialog {
 public:
  ViewTestDialog(QWidget* owner, ViewTestJob& job) : QDialog(owner), job_(job) {
    ui_->setupUi(this);
    ApplyDialogUnits(this);
    name_ = ui_->id_582;
    LimitAnsiBytes(name_, 258);
    name_->setText(FromAnsi(job.saveSetName));
    ui_->id_580->setChecked((job.flags & VT_NO_WAIT_FIRST_MEDIUM) != 0);
    // A null or empty title keeps the one from the template.
    if (job.title != nullptr && job.title[0] != '\0') setWindowTitle(FromAnsi(job.title));
    connect(ui_->id_581, &QPushButton::clicked, this, [this] {
      // The request holds only a pointer to this buffer, so the buffer must outlive the SsRef
      // call; its text is copied into the field before it goes out of scope.
      char result[kMaxPath] = "";
      RefRequest request;
      request.mode = 1;
      request.mask = "*.001";
      request.result = result;
      if (SsRef(this, request) == kRefConfirmed) name_->setText(FromAnsi(result));
    });
    connect(ui_->id_1, &QPushButton::clicked, this, [this] { Run(); });
    connect(ui_->id_2, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    CenterWindow(this);
  }

  // Esc and the close box arrive here; the base class would return 0 instead of IDCANCEL.
  void reject() override { done(IDCANCEL); }

 private:
  void Run() {
    if (name_->text().isEmpty()) {
      msgbox(this, msg(kMsgNoSaveSetName), kBoxTitle, MB_ICONEXCLAMATION);
      name_->setFocus();
      return;
    }
    std::string name;
    // TakeTypedPath has already shown the reason, so only the focus goes back to the field.
    if (!TakeTypedPath(this, name_->text(), &name)) return name_->setFocus();
    std::snprintf(job_.saveSetName, kMaxPath, "%s", name.c_str());
    SetFlagFromCheck(job_.flags, VT_NO_WAIT_FIRST_MEDIUM, ui_->id_580->isChecked() ? 1 : 0, 0);
    done(IDOK);
  }

  ViewTestJob& job_;
  const std::unique_ptr<Ui::viewtest> ui_ = std::make_unique<Ui::viewtest>();
  QLineEdit* name_;
};

}  // namespace

int ChooseSaveSet(QWidget* owner, ViewTestJob& job) {
  ViewTestDialog dialog(owner, job);
  return dialog.exec();
}
