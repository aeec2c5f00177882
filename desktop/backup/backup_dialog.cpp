/*
 * Shows one backup job in a modal dialog and writes the user's choices back to it. The constructor
 * fills the controls from the job; Confirm first takes the texts into local strings and checks
 * them, and only then stores them, so a refused field or a cancel leaves the job as it was when
 * the dialog opened. EditBackupJob applies the defaults before it builds the dialog, because Fill
 * reads the job during construction. One table pairs each check box with its flag bit for both
 * directions, loading and storing.
 */
#include "desktop/backup/backup_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <memory>
#include <string>

#include "backup/backup_job_text.h"
#include "desktop/common/ansi_limit.h"
#include "desktop/common/dialog_template.h"
#include "desktop/common/ptref_dialog.h"
#include "desktop/common/ssref_dialog.h"
#include "desktop/common/typed_text.h"
#include "desktop/common/window_location.h"
#include "shell/message_ids.h"
#include "shell/ref_request.h"
#include "ui_backup_dialog.h"

uint32_t RecipeEditMode = 0;

namespace {

// The input limit of the save-set and source fields, and of a date box.
constexpr int kNameFieldLimit = 258;
constexpr int kDateFieldLimit = 19;

// The check boxes and the bits they set, in the order they are stored.
struct CheckBit {
  // A pointer to a member of the form, not to a widget, so the table can exist before any dialog
  // does; Fill and Confirm apply it to their own ui_.
  QCheckBox* Ui::backup::*box;
  uint32_t mask;
};
const CheckBit kCheckBits[] = {
    {&Ui::backup::id_553, BJ_APPEND},
    {&Ui::backup::id_561, BJ_DIRSCAN},
    {&Ui::backup::id_559, BJ_NO_SYSTEM},
    {&Ui::backup::id_560, BJ_NO_HIDDEN},
    {&Ui::backup::id_558, BJ_NO_READONLY},
    {&Ui::backup::id_557, BJ_NO_COMPRESS},
    {&Ui::backup::id_569, BJ_SPEED_PRIORITY},
    {&Ui::backup::id_556, BJ_ARCHIVES_STORED},
    {&Ui::backup::id_570, BJ_FLUSH_REGISTRY},
    {&Ui::backup::id_550, BJ_IGNORE_OPEN_ERRORS},
    {&Ui::backup::id_552, BJ_NO_WAIT_FIRST_MEDIUM},
};

// BACKUP's controls beside the check boxes above: 568 the save set and 551
// its reference, 567 the source and 566 its reference, 565 the file mask,
// 564 the date range with 563 its start and 562 its end, 554 a full and
// 555 a differential backup, 1 Run (Settings in recipe mode), 2 Cancel.
class BackupDialog : public QDialog {
 public:
  BackupDialog(QWidget* owner, BackupJob& job) : QDialog(owner), job_(job) {
    // The widgets exist only after this call, so the pointers, limits and connections below must
    // follow it.
    ui_->setupUi(this);
    ApplyDialogUnits(this);
    saveSet_ = ui_->id_568;  // kSaveSetNameField
    source_ = ui_->id_567;   // kSourcePathField
    mask_ = ui_->id_565;     // kFileMaskField
    start_ = ui_->id_563;
    end_ = ui_->id_562;
    // An editable combo box would add a typed text to its list on Enter.
    start_->setInsertPolicy(QComboBox::NoInsert);
    end_->setInsertPolicy(QComboBox::NoInsert);
    LimitAnsiBytes(saveSet_, kNameFieldLimit);
    LimitAnsiBytes(source_, kNameFieldLimit);
    LimitAnsiBytes(mask_, kMaxPath - 1);
    LimitAnsiBytes(start_, kDateFieldLimit);
    LimitAnsiBytes(end_, kDateFieldLimit);
    Fill();
    connect(ui_->id_551, &QPushButton::clicked, this,
            [this] { Reference(saveSet_, 1, "*.001"); });
    connect(ui_->id_566, &QPushButton::clicked, this,
            [this] { Reference(source_, 0, nullptr); });
    connect(ui_->id_1, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(ui_->id_2, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    CenterWindow(this);
  }

  // Escape and the window's close button end here. QDialog's own reject would return 0, where the
  // caller expects the same 2 as from the Cancel button.
  void reject() override { done(IDCANCEL); }

 private:
  void Fill() {
    if (RecipeEditMode == 1) {
      ui_->id_1->setText(Msg(kMsgTitleSettings));
      setWindowTitle(Msg(kMsgTitleEditRecipe));
    }
    saveSet_->setText(FromAnsi(job_.saveSetName));
    source_->setText(FromAnsi(job_.sourcePath));
    mask_->setText(FromAnsi(DisplayedFileMask(job_)));
    for (QComboBox* box : {start_, end_}) {
      box->clear();
      for (int i = 1; i <= kDatePresetCount; ++i) box->addItem(FromAnsi(DatePresetText(i)));
      // Adding the first item to an empty combo box makes it current and copies its text into the
      // edit field. This blanks the field again, so a job without a date range shows no dates.
      box->setEditText(QString());
    }
    const bool range = (job_.flags & BJ_DATE_RANGE) != 0;
    ui_->id_564->setChecked(range);
    if (range) {
      start_->setEditText(FromAnsi(StartDateText(job_)));
      end_->setEditText(FromAnsi(EndDateText(job_)));
    }
    const bool differential = (job_.flags & BJ_DIFFERENTIAL) != 0;
    (differential ? ui_->id_555 : ui_->id_554)->setChecked(true);
    for (const CheckBit& c : kCheckBits)
      (ui_.get()->*c.box)->setChecked((job_.flags & c.mask) != 0);
  }

  // The answer goes into a local buffer first, so the field keeps its text unless the user
  // confirms.
  void Reference(QLineEdit* field, int mode, const char* mask) {
    char result[kMaxPath] = {};
    RefRequest request;
    request.mode = mode;
    request.mask = mask;
    request.result = result;
    // The mask also chooses the dialog: the save set passes "*.001" and gets SsRef, the source
    // passes null and gets PtRef.
    const int answer = mask ? SsRef(this, request) : PtRef(this, request);
    if (answer == kRefConfirmed) field->setText(FromAnsi(result));
  }

  // Each field's text in the code page, checked in the dialog's order;
  // false (with the field focused) when one is refused or empty.
  bool TakeFields(std::string* saveSet, std::string* source, std::string* mask) {
    struct Field {
      QLineEdit* edit;
      std::string* text;
      bool path;
    };
    // The order here is the order of checking, and the first refusal ends it with the focus on
    // that field.
    const Field fields[] = {{saveSet_, saveSet, true}, {source_, source, true}, {mask_, mask, false}};
    for (const Field& f : fields) {
      const bool taken = f.path ? TakeTypedPath(this, f.edit->text(), f.text)
                                : TakeTypedText(this, f.edit->text(), f.text);
      if (!taken) {
        f.edit->setFocus();
        return false;
      }
    }
    // Runs once all three texts are taken. The result is 0 or the constant of the field at fault;
    // whatever is neither the save set nor the source counts as the mask.
    const int empty = ValidateBackupJobFields(this, saveSet->c_str(), source->c_str(), mask->c_str());
    if (empty != 0) {
      (empty == kSaveSetNameField ? saveSet_ : empty == kSourcePathField ? source_ : mask_)->setFocus();
      return false;
    }
    return true;
  }

  void Confirm() {
    std::string saveSet, source, mask, startText, endText;
    if (!TakeFields(&saveSet, &source, &mask)) return;
    const bool range = ui_->id_564->isChecked();
    // The dates are read only while the range box is checked, so a text left in a date field
    // cannot hold up a job that does not use it.
    if (range && !TakeTypedText(this, start_->currentText(), &startText)) {
      start_->setFocus();
      return;
    }
    if (range && !TakeTypedText(this, end_->currentText(), &endText)) {
      end_->setFocus();
      return;
    }
    // The job is written from here on, and nothing below returns early. A new check belongs above
    // this line, or a refusal would leave the job half changed.
    StoreBackupJobTexts(job_, saveSet.c_str(), source.c_str(), mask.c_str());
    SetFlagFromCheck(job_.flags, BJ_DATE_RANGE, range ? 1 : 0, 0);
    // The button read here is 554, the full backup, which is the opposite of the flag; hence the
    // last argument is 1 where the other calls pass 0.
    SetFlagFromCheck(job_.flags, BJ_DIFFERENTIAL, ui_->id_554->isChecked() ? 1 : 0, 1);
    for (const CheckBit& c : kCheckBits)
      SetFlagFromCheck(job_.flags, c.mask, (ui_.get()->*c.box)->isChecked() ? 1 : 0, 0);
    // Tests the bit stored from the range box a few lines above, so it has to come after that
    // call.
    if (job_.flags & BJ_DATE_RANGE) StoreBackupJobDates(job_, startText.c_str(), endText.c_str());
    done(IDOK);
  }

  BackupJob& job_;
  const std::unique_ptr<Ui::backup> ui_ = std::make_unique<Ui::backup>();
  // These point to child widgets, which Qt deletes with the dialog; they own nothing.
  QLineEdit* saveSet_;
  QLineEdit* source_;
  QLineEdit* mask_;
  QComboBox* start_;
  QComboBox* end_;
};

}  // namespace

// The dialog keeps a reference to the job, which must therefore stay alive until exec returns.
int EditBackupJob(QWidget* owner, BackupJob& job) {
  ApplyBackupJobDefaults(job);
  BackupDialog dialog(owner, job);
  return dialog.exec();
}
