// MEDIASET, on the UI thread: the media request of a run (UM_MEDIAREQUEST).
// The decisions are those of savesets/media_dialog.h; the dialog is never
// shown when the medium is accepted at once. While a message box or the
// wait for a drive is up, its controls are disabled (not its window, so a
// box over it stays usable), and Continue cannot be pressed again.
#pragma once
#include <QDialog>
#include <memory>

#include "savesets/media_dialog.h"
#include "savesets/save_set.h"

namespace Ui {
class mediaset;
}

class MediaSetDialog : public QDialog, public MediaDialogView {
  Q_OBJECT
 public:
  MediaSetDialog(QWidget* owner, SaveSet& s);
  ~MediaSetDialog() override;
  // MediaDialogInit: false when the medium was accepted at once.
  bool Start();

  Window Handle() override;
  void SetText(int id, const char* text) override;
  uint32_t GetText(int id, char* out, uint32_t size) override;
  void Enable(bool enabled) override;
  void FocusDirectory() override;
  void Beep() override;
  void Present() override;

 protected:
  void reject() override;  // Esc and the close box: Cancel

 private:
  void ContinuePressed();

  const std::unique_ptr<Ui::mediaset> ui_;
  SaveSet& s_;
  bool busy_ = false;
};

// Runs the request: the answer is in s.status (and when accepted in
// s.directory, s.remaining and s.fileName).
void RunMediaSetDialog(QWidget* owner, SaveSet& s);
