#include "desktop/restore/restore_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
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

constexpr int kSaveSet = 529;
constexpr int kBrowseSaveSet = 528;
constexpr int kRestorePath = 530;
constexpr int kBrowsePath = 527;
constexpr int kIndexRestore = 531;
constexpr int kFieldBytes = 258;

struct CheckFlag {
  int id;
  uint32_t flag;
};
constexpr CheckFlag kChecks[] = {
    {526, RJ_NO_DIRECTORIES},   {525, RJ_ASK_SYSTEM},         {524, RJ_ASK_HIDDEN},
    {523, RJ_ASK_READONLY},     {522, RJ_ASK_OVERWRITE},      {533, RJ_ASK_NEW},
    {521, RJ_ANSWER_NO},        {532, RJ_SKIP_UNCREATABLE},   {534, RJ_MAKE_DIRECTORIES},
    {535, RJ_SET_ARCHIVE},      {520, RJ_NO_WAIT_FIRST_MEDIUM}, {kIndexRestore, RJ_INDEX_RESTORE},
};

class RestoreSettingsDialog : public QDialog {
 public:
  RestoreSettingsDialog(QWidget* owner, RestoreJob& job) : QDialog(owner), job_(job) {
    Ui::restore().setupUi(this);
    ApplyDialogUnits(this);
    saveSet_ = Control<QLineEdit>(this, kSaveSet);
    path_ = Control<QLineEdit>(this, kRestorePath);
    LimitAnsiBytes(saveSet_, kFieldBytes);
    LimitAnsiBytes(path_, kFieldBytes);
    saveSet_->setText(FromAnsi(job.saveSetName));
    path_->setText(FromAnsi(job.restorePath));
    for (const CheckFlag& c : kChecks) Control<QCheckBox>(this, c.id)->setChecked((job.flags & c.flag) != 0);
    QCheckBox* index = Control<QCheckBox>(this, kIndexRestore);
    index->setEnabled(IndexListExists() == 1);
    connect(index, &QCheckBox::clicked, this, [this](bool ticked) {
      if (ticked) saveSet_->setText(FromAnsi(TheIndexList.header.linkedSaveSetName));
    });
    connect(Control<QPushButton>(this, kBrowseSaveSet), &QPushButton::clicked, this, [this] {
      Browse(saveSet_, true);
    });
    connect(Control<QPushButton>(this, kBrowsePath), &QPushButton::clicked, this, [this] {
      Browse(path_, false);
    });
    connect(Control<QPushButton>(this, 1), &QPushButton::clicked, this, [this] { Run(); });
    connect(Control<QPushButton>(this, 2), &QPushButton::clicked, this, [this] { done(2); });
    CenterWindow(this);
  }

  void reject() override { done(2); }

 private:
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
    if (Missing(saveSet_, kMsgNoSaveSetName) || Missing(path_, kMsgNoSourcePath)) return;
    std::string saveSet, path;
    if (!TakeTypedPath(this, saveSet_->text(), &saveSet)) return saveSet_->setFocus();
    if (!TakeTypedPath(this, path_->text(), &path)) return path_->setFocus();
    std::snprintf(job_.saveSetName, kMaxPath, "%s", saveSet.c_str());
    std::snprintf(job_.restorePath, kMaxPath, "%s", path.c_str());
    for (const CheckFlag& c : kChecks)
      SetFlagFromCheck(job_.flags, c.flag, Control<QCheckBox>(this, c.id)->isChecked() ? 1 : 0, 0);
    if (!Control<QCheckBox>(this, kIndexRestore)->isChecked()) return done(1);
    if (ChooseIndexEntries(this) != 1) return;
    LinkIndexListToSaveSet(job_.saveSetName);
    done(1);
  }

  RestoreJob& job_;
  QLineEdit* saveSet_;
  QLineEdit* path_;
};

}  // namespace

int RestoreDialog(QWidget* owner, RestoreJob& job) {
  RestoreSettingsDialog dialog(owner, job);
  return dialog.exec();
}
