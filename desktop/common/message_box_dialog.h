// Message boxes (UM_MESSAGEBOX), on the UI thread: the own MSGBOX dialog,
// or the system box when UseSystemMessageBox is on. A box is owned by the
// active modal window when there is one (a box over MEDIASET stays above
// it and answers), else by the given owner.
#pragma once
#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class msgbox;
}

class MessageBoxDialog : public QDialog {
  Q_OBJECT
 public:
  MessageBoxDialog(QWidget* owner, const char* text, const char* title, uint32_t style);
  ~MessageBoxDialog() override;
  // 4 with Yes (722) and No (723), 0 with the single button 723.
  int Mode() const { return mode_; }

 protected:
  void reject() override;  // Esc: IDNO in mode 4, IDOK in mode 0

 private:
  const std::unique_ptr<Ui::msgbox> ui_;
  int mode_ = 0;
};

// IDOK, IDYES or IDNO; -1 when the box could not be made.
int ShowMessageBox(QWidget* owner, const char* text, const char* title, uint32_t style);

// For tests: answers given to the next boxes instead of showing them, and
// every box asked for (shown or answered).
class MessageBoxAnswers {
 public:
  struct Box {
    std::string text;  // ANSI, as the engine gave it
    std::string title;
    uint32_t style;
    int answer;
  };
  static void SetNextAnswer(int answer);  // queued after earlier ones
  static void Clear();                    // answers and records
  static size_t PendingAnswers();
  static const std::vector<Box>& Asked();
};
