/*
 * Edits a RestoreJob through two path fields and a table of check boxes. The constructor copies
 * the job into the controls, and Run checks and converts both paths before it writes anything
 * back. With the index restore ticked, Run goes on to the entry list and ends the dialog only
 * after that list is confirmed. The browse buttons merely fill the fields, so their results pass
 * through the same checks as typed text.
 */
#include "desktop/restore/restore_dialog.h"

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
#include "desktop/common/ptref_dialog.h"
#include "desktop/common/ssref_dialog.h"
#include "desktop/common/typed_text.h"
#include "desktop/common/window_location.h"
#include "desktop/restore/index_list_dialog.h"
#include "inspect/index_list.h"
#include "inspect/index_list_commands.h"
#include "shell/message_ids.h"
#include "shell/run_services.h"
#include "ui_restore_dialog.h"

namespace {

constexpr int kFieldBytes = 258;

// Ties a check box, as a pointer to a member of the generated form class, to one bit of the job's
// flags. Loading and storing both walk the same table, so a new flag box needs just one more row.
struct CheckFlag {
  QCheckBox* Ui::restore::*box;
  uint32_t flag;
};
const CheckFlag kChecks[] = {
    {&Ui::restore::id_526, RJ_NO_DIRECTORIES}, {&Ui::restore::id_525, RJ_ASK_SYSTEM},
    {&Ui::restore::id_524, RJ_ASK_HIDDEN}, {&Ui::restore::id_523, RJ_ASK_READONLY},
    {&Ui::restore::id_522, RJ_ASK_OVERWRITE}, {&Ui::restore::id_533, RJ_ASK_NEW},
    {&Ui::restore::id_521, RJ_ANSWER_NO}, {&Ui::restore::id_532, RJ_SKIP_UNCREATABLE},
    {&Ui::restore::id_534, RJ_MAKE_DIRECTORIES}, {&Ui::restore::id_535, RJ_SET_ARCHIVE},
    {&Ui::restore::id_520, RJ_NO_WAIT_FIRST_MEDIUM}, {&Ui::restore::id_531, RJ_INDEX_RESTORE},
};

class RestoreSettingsDialog : public QDialog {
 public:
  RestoreSettingsDialog(QWidget* owner, RestoreJob& job) : QDialog(owner), job_(job) {
    ui_->setupUi(this);
    ApplyDialogUnits(this);
    saveSet_ = ui_->id_529;
    path_ = ui_->id_530;
    LimitAnsiBytes(saveSet_, kFieldBytes);
    LimitAnsiBytes(path_, kFieldBytes);
    saveSet_->setText(FromAnsi(job.saveSetName));
    path_->setText(FromAnsi(job.restorePath));
    for (const CheckFlag& c : kChecks) (ui_.get()->*c.box)->setChecked((job.flags & c.flag) != 0);
    QCheckBox* index = ui_->id_531;
    index->setEnabled(IndexListExists() == 1);
    // clicked comes from the user and not from setChecked, so loading the flags cannot replace the
    // job's save-set name. Ticking overwrites the name field with the linked name; unticking
    // leaves the field as it is.
    connect(index, &QCheckBox::clicked, this, [this](bool ticked) {
      if (ticked) saveSet_->setText(FromAnsi(TheIndexList.header.linkedSaveSetName));
    });
    connect(ui_->id_528, &QPushButton::clicked, this, [this] {
      Browse(saveSet_, true);
    });
    connect(ui_->id_527, &QPushButton::clicked, this, [this] {
      Browse(path_, false);
    });
    connect(ui_->id_1, &QPushButton::clicked, this, [this] { Run(); });
    connect(ui_->id_2, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    CenterWindow(this);
  }

  void reject() override { done(IDCANCEL); }

 private:
  // Lets the user pick a save-set file or a directory for the field. The dialog called writes its
  // choice to the local buffer, and the field changes only on kRefConfirmed, so a cancelled browse
  // keeps the typed text.
  void Browse(QLineEdit* field, bool saveSet) {
    char result[kMaxPath] = "";
    RefRequest request;
    request.result = result;
    int answer;
    if (saveSet) {
      request.mode = 1;
      request.mask = "*.001";
      answer = SsRef(this, request);
    } else {
      answer = PtRef(this, request);
    }
    if (answer == kRefConfirmed) field->setText(FromAnsi(result));
  }

  // An empty field: its message, the focus on it; true when it is empty.
  bool Missing(QLineEdit* field, MessageId message) {
    if (!field->text().isEmpty()) return false;
    msgbox(this, msg(message), kBoxTitle, MB_ICONEXCLAMATION);
    field->setFocus();
    return true;
  }

  void Run() {
    // The || stops at the first empty field, so the user gets one message at a time and the focus
    // stays on the field it was about.
    if (Missing(saveSet_, kMsgNoSaveSetName) || Missing(path_, kMsgNoSourcePath)) return;
    std::string saveSet, path;
    // Both paths are converted into local strings first; a refusal of the second one therefore
    // leaves the job's first path unchanged too.
    if (!TakeTypedPath(this, saveSet_->text(), &saveSet)) return saveSet_->setFocus();
    if (!TakeTypedPath(this, path_->text(), &path)) return path_->setFocus();
    std::snprintf(job_.saveSetName, kMaxPath, "%s", saveSet.c_str());
    std::snprintf(job_.restorePath, kMaxPath, "%s", path.c_str());
    // Every box is stored, ticked or not, so a flag that was set when the dialog opened is also
    // cleared when its box has been unticked.
    for (const CheckFlag& c : kChecks)
      SetFlagFromCheck(job_.flags, c.flag, (ui_.get()->*c.box)->isChecked() ? 1 : 0, 0);
    if (!ui_->id_531->isChecked()) return done(IDOK);
    // Anything but IDOK from the entry list returns to this dialog, which stays open for another
    // try.
    if (ChooseIndexEntries(this) != IDOK) return;
    // Runs after the job's name has been filled in, since that name is what gets linked, and only
    // once the entries are confirmed.
    LinkIndexListToSaveSet(job_.saveSetName);
    done(IDOK);
  }

  // The caller's job, not a copy. RestoreDialog runs the dialog modally on its own stack, so the
  // reference stays valid throughout.
  RestoreJob& job_;
  const std::unique_ptr<Ui::restore> ui_ = std::make_unique<Ui::restore>();
  QLineEdit* saveSet_;
  QLineEdit* path_;
};

}  // namespace

int RestoreDialog(QWidget* owner, RestoreJob& job) {
  RestoreSettingsDialog dialog(owner, job);
  return dialog.exec();
}
