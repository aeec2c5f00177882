// The wait note WAITON, on the UI thread: a modeless note without buttons
// above the other windows, centred on the desktop. At most one exists.
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class waiton;
}

class WaitNoteDialog : public QDialog {
  Q_OBJECT
 public:
  WaitNoteDialog(QWidget* owner, const char* text);
  ~WaitNoteDialog() override;

 protected:
  void reject() override;  // the user cannot close it
  void closeEvent(QCloseEvent* event) override;

 private:
  const std::unique_ptr<Ui::waiton> ui_;
};

// 0 when a note is open afterwards; when one is already open nothing
// changes (the new text is not shown). -1 when it cannot be made.
int WaitNoteOn(QWidget* owner, const char* text);
// Destroys the note if one is open.
void WaitNoteOff();
WaitNoteDialog* CurrentWaitNote();
