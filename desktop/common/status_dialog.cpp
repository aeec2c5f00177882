#include "desktop/common/status_dialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QPointer>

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
  int progress;
  int startField;    // 0: no clock
  int elapsedField;
  const char* locationKey;
  std::atomic<int32_t>* abortRequest;
};

Layout LayoutOf(StatDialog which) {
  switch (which) {
    case StatDialog::kSave: return {516, 612, 609, 610, kSaveStatLocation, &SaveAbortRequest};
    case StatDialog::kLoad: return {2, 630, 637, 636, kLoadStatLocation, &LoadAbortRequest};
    case StatDialog::kVt: break;
  }
  return {2, 771, 0, 0, kVtStatLocation, &VtAbortRequest};
}

// The parent (the owner) owns an open dialog; Close destroys it at once.
QPointer<StatusDialog> open[3];

int Slot(StatDialog which) { return static_cast<int>(which); }

}  // namespace

StatusDialog::StatusDialog(StatDialog which, QWidget* owner) : QDialog(owner), which_(which) {
  switch (which) {
    case StatDialog::kSave: Ui::savestat().setupUi(this); break;
    case StatDialog::kLoad: Ui::loadstat().setupUi(this); break;
    case StatDialog::kVt: Ui::vtstat().setupUi(this); break;
  }
  ApplyDialogUnits(this);
  setModal(false);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  const Layout layout = LayoutOf(which);
  progress_ = Control<ProgressField>(this, layout.progress);
  if (QPushButton* cancel = Control<QPushButton>(this, layout.cancel))
    connect(cancel, &QPushButton::clicked, this, &StatusDialog::CancelPressed);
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
  SaveLocation(this, LayoutOf(which_).locationKey);
}

int StatusDialog::CancelId() const { return LayoutOf(which_).cancel; }

void StatusDialog::SetField(int id, const char* ansiText) {
  if (which_ == StatDialog::kVt && id == 0) {
    setWindowTitle(FromAnsi(ansiText));
    return;
  }
  if (QLabel* field = Control<QLabel>(this, id)) field->setText(FromAnsi(ansiText));
}

void StatusDialog::Progress(int32_t done, int32_t total) { DrawProgress(progress_, total, done); }

void StatusDialog::EnableCancel(bool enabled) {
  if (QPushButton* cancel = Control<QPushButton>(this, CancelId())) cancel->setEnabled(enabled);
}

void StatusDialog::Tick() {
  ++elapsed_;
  SetField(LayoutOf(which_).elapsedField, ElapsedTimeText(elapsed_).c_str());
}

void StatusDialog::CancelPressed() {
  LayoutOf(which_).abortRequest->store(1);
  EnableCancel(false);
}

void StatusDialog::reject() {}

void StatusDialog::closeEvent(QCloseEvent* event) { event->ignore(); }

int StatusDialogOpen(StatDialog which, QWidget* owner) {
  QPointer<StatusDialog>& slot = open[Slot(which)];
  if (!slot) {
    slot = new StatusDialog(which, owner);
    slot->show();
  }
  return 0;
}

void StatusDialogClose(StatDialog which) {
  QPointer<StatusDialog>& slot = open[Slot(which)];
  delete slot.data();
  slot = nullptr;
}

StatusDialog* StatusDialogFor(StatDialog which) { return open[Slot(which)].data(); }
