// The status dialogs SAVESTAT, LOADSTAT and VTSTAT: at most one of each,
// modeless, on the UI thread only. Field ids are the templates' control
// ids; VTSTAT's field 0 is its title. Cancel sets the dialog's
// AbortRequest flag to 1 and disables itself.
#pragma once
#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "shell/run_services.h"

class ProgressField;
class QLabel;
class QPushButton;
namespace Ui {
class loadstat;
class savestat;
class vtstat;
}  // namespace Ui

class StatusDialog : public QDialog {
  Q_OBJECT
 public:
  StatusDialog(StatDialog which, QWidget* owner);
  ~StatusDialog() override;
  StatDialog Which() const { return which_; }

  void SetField(int id, const char* ansiText);
  void Progress(int32_t done, int32_t total);
  void EnableCancel(bool enabled);

  int CancelId() const;
  ProgressField* ProgressCanvas() const { return progress_; }
  // One tick of the elapsed-time timer (SAVESTAT and LOADSTAT).
  void Tick();
  uint32_t ElapsedSeconds() const { return elapsed_; }

 protected:
  void reject() override;  // Esc and the close box do not close it
  void closeEvent(QCloseEvent* event) override;

 private:
  void CancelPressed();

  StatDialog which_;
  // The one template of the three this dialog was built from.
  std::unique_ptr<Ui::savestat> saveUi_;
  std::unique_ptr<Ui::loadstat> loadUi_;
  std::unique_ptr<Ui::vtstat> vtUi_;
  QPushButton* cancel_ = nullptr;
  ProgressField* progress_ = nullptr;
  std::vector<std::pair<int, QLabel*>> fields_;
  QTimer timer_;
  uint32_t elapsed_ = 0;
};

// The open operations: 0 when the dialog is open afterwards, -1 when it
// could not be made. Opening sets the AbortRequest flag to 0.
int StatusDialogOpen(StatDialog which, QWidget* owner);
// Destroys the dialog (its position is saved) and forgets it.
void StatusDialogClose(StatDialog which);
// The open dialog, or null.
StatusDialog* StatusDialogFor(StatDialog which);
