#include "desktop/common/wait_note_dialog.h"

#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <string>

#include "desktop/common/dialog_template.h"
#include "desktop/common/icons.h"
#include "desktop/common/window_location.h"
#include "shell/run_services.h"
#include "ui_wait_note_dialog.h"

namespace {
// The parent (the owner) owns the note; WaitNoteOff destroys it at once.
QPointer<WaitNoteDialog> note;
}  // namespace

WaitNoteDialog::WaitNoteDialog(QWidget* owner, const char* text)
    : QDialog(owner), ui_(std::make_unique<Ui::waiton>()) {
  ui_->setupUi(this);
  ApplyDialogUnits(this);
  setModal(false);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowStaysOnTopHint);
  setWindowTitle(QString::fromUtf8(kBoxTitle));
  QLabel* memo = ui_->lbl_memo;
  const int size = std::min(memo->width(), memo->height());
  memo->setPixmap(QPixmap::fromImage(IconImage(IconId::kMemo, size)));
  QLabel* label = ui_->id_810;
  label->setTextFormat(Qt::PlainText);
  label->setText(FromAnsi(text));
}

WaitNoteDialog::~WaitNoteDialog() = default;

void WaitNoteDialog::reject() {}

void WaitNoteDialog::closeEvent(QCloseEvent* event) { event->ignore(); }

int WaitNoteOn(QWidget* owner, const char* text) {
  if (note) return 0;
  // The text is copied as the 512-byte buffer holds it.
  const std::string copy = std::string(text ? text : "").substr(0, 511);
  note = new WaitNoteDialog(owner, copy.c_str());
  note->show();
  CenterWindow(note);
  note->raise();
  note->activateWindow();
  // Shown now: the work that follows keeps the thread busy.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return 0;
}

void WaitNoteOff() {
  delete note.data();
  note = nullptr;
}

WaitNoteDialog* CurrentWaitNote() { return note.data(); }
