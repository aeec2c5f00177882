/*
 * Keeps up to three modeless progress windows, one slot per kind, for operations that report by
 * field id. Opening builds the kind's template, clears its abort flag and restores its position;
 * closing deletes the window, whose destructor saves the position. Cancel only raises the abort
 * flag, so the window stays until StatusDialogClose or the owner's destruction removes it.
 */
#include "desktop/common/status_dialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <memory>

#include "desktop/common/dialog_template.h"
#include "desktop/common/progress_field.h"
#include "desktop/common/window_location.h"
#include "shell/clock_text.h"
#include "ui_loadstat.h"
#include "ui_savestat.h"
#include "ui_vtstat.h"

namespace {

struct Layout {
  int cancel;
  int startField;    // 0: no clock
  int elapsedField;
  const char* locationKey;
  std::atomic<int32_t>* abortRequest;
};

// Both clock ids are 0 for kVt, which makes the constructor skip the timer.
Layout LayoutOf(StatDialog which) {
  switch (which) {
    case StatDialog::kSave: return {516, 609, 610, kSaveStatLocation, &SaveAbortRequest};
    case StatDialog::kLoad: return {2, 637, 636, kLoadStatLocation, &LoadAbortRequest};
    case StatDialog::kVt: break;
  }
  return {2, 0, 0, kVtStatLocation, &VtAbortRequest};
}

// The parent (the owner) owns an open dialog; Close destroys it at once.
QPointer<StatusDialog> open[3];

// The value indexes open[3] unchecked, so the enumerators must stay within 0 to 2.
int Slot(StatDialog which) { return static_cast<int>(which); }

}  // namespace

StatusDialog::StatusDialog(StatDialog which, QWidget* owner) : QDialog(owner), which_(which) {
  // Each template's fields, named by the ids the runs write them with.
  switch (which) {
    case StatDialog::kSave: {
      auto ui = std::make_unique<Ui::savestat>();
      ui->setupUi(this);
      cancel_ = ui->id_516;
      progress_ = ui->id_612;
      fields_ = {{602, ui->id_602}, {603, ui->id_603}, {604, ui->id_604}, {605, ui->id_605},
                 {606, ui->id_606}, {608, ui->id_608}, {609, ui->id_609}, {610, ui->id_610},
                 {611, ui->id_611}, {613, ui->id_613}};
      saveUi_ = std::move(ui);
      break;
    }
    case StatDialog::kLoad: {
      auto ui = std::make_unique<Ui::loadstat>();
      ui->setupUi(this);
      cancel_ = ui->id_2;
      progress_ = ui->id_630;
      fields_ = {{631, ui->id_631}, {632, ui->id_632}, {634, ui->id_634}, {635, ui->id_635},
                 {636, ui->id_636}, {637, ui->id_637}, {638, ui->id_638}};
      loadUi_ = std::move(ui);
      break;
    }
    case StatDialog::kVt: {
      auto ui = std::make_unique<Ui::vtstat>();
      ui->setupUi(this);
      cancel_ = ui->id_2;
      progress_ = ui->id_771;
      fields_ = {{770, ui->id_770}};
      vtUi_ = std::move(ui);
      break;
    }
  }
  ApplyDialogUnits(this);
  setModal(false);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  const Layout layout = LayoutOf(which);
  connect(cancel_, &QPushButton::clicked, this, &StatusDialog::CancelPressed);
  // Clears a cancel left from an earlier operation, which would otherwise abort the new one at
  // once.
  layout.abortRequest->store(0);
  if (layout.startField) {
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &StatusDialog::Tick);
    timer_.start();
    SetField(layout.startField, StartTimeText().c_str());
    SetField(layout.elapsedField, ElapsedTimeText(0).c_str());
  }
  LoadLocation(this, layout.locationKey);
}

StatusDialog::~StatusDialog() {
  timer_.stop();
  // Runs while the QWidget base still exists, so the position can still be read.
  SaveLocation(this, LayoutOf(which_).locationKey);
}

int StatusDialog::CancelId() const { return LayoutOf(which_).cancel; }

// An id the template lacks matches no entry and is ignored without an error.
void StatusDialog::SetField(int id, const char* ansiText) {
  if (which_ == StatDialog::kVt && id == 0) {
    setWindowTitle(FromAnsi(ansiText));
    return;
  }
  for (const auto& [fieldId, field] : fields_) {
    if (fieldId == id) field->setText(FromAnsi(ansiText));
  }
}

// DrawProgress takes the total first, the reverse of this method's order.
void StatusDialog::Progress(int32_t done, int32_t total) { DrawProgress(progress_, total, done); }

void StatusDialog::EnableCancel(bool enabled) { cancel_->setEnabled(enabled); }

// Counts timer ticks rather than reading a clock: after 90 ticks of 1000 ms, elapsed_ is 90.
void StatusDialog::Tick() {
  ++elapsed_;
  SetField(LayoutOf(which_).elapsedField, ElapsedTimeText(elapsed_).c_str());
}

// The flag is atomic, so a worker thread may poll it while this thread sets it. Disabling the
// button shows that the request was taken.
void StatusDialog::CancelPressed() {
  LayoutOf(which_).abortRequest->store(1);
  EnableCancel(false);
}

void StatusDialog::reject() {}

void StatusDialog::closeEvent(QCloseEvent* event) { event->ignore(); }

int StatusDialogOpen(StatDialog which, QWidget* owner) {
  QPointer<StatusDialog>& slot = open[Slot(which)];
  // A dialog already open is left as it is: neither its clock nor its abort flag is reset. If the
  // owner destroyed the last one, QPointer has become null and a new one is built.
  if (!slot) {
    slot = new StatusDialog(which, owner);
    slot->show();
  }
  return 0;
}

void StatusDialogClose(StatDialog which) {
  QPointer<StatusDialog>& slot = open[Slot(which)];
  // Deleting null does nothing, so closing a dialog that is not open is harmless.
  delete slot.data();
  slot = nullptr;
}

StatusDialog* StatusDialogFor(StatDialog which) { return open[Slot(which)].data(); }
