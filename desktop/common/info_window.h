// The information window VIEW, on the UI thread: the running report of a
// run, at most 5000 + 1 lines (the oldest goes first), back-scroll mode
// while the user looks at earlier lines, and the back-log save. Lines are
// kept as the engine's ANSI bytes, as the log holds them. The window
// writes no log lines itself: its host does (InfoLine writes the log
// file); the window closes the log when it is destroyed.
#pragma once
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class InfoLineModel;
class QListView;
namespace Ui {
class view;
}

class InfoWindow : public QDialog {
  Q_OBJECT
 public:
  explicit InfoWindow(QWidget* owner);
  ~InfoWindow() override;

  // UM_INFOLINE, one line or all lines a drain collected, in order. A line
  // of the batch that begins with a NUL byte (which no ANSI line holds)
  // carries UTF-8 after it (InfoLineUtf8): it is shown as that text and
  // kept in the code page with what that cannot hold as \uXXXX.
  void AddLine(const char* text);
  void AddLines(const std::vector<std::string>& lines);
  // A line of UTF-8 text for the batch of AddLines.
  static std::string Utf8Line(const char* utf8);
  void Clear();                     // the list only; back-scroll mode stays
  void EnableClose(bool enabled);   // UM_ENABLECLOSE
  // UM_SAVEBACKLOG: FILEREF, then every line and "\r\n" into the file;
  // message 2038 or 2123.
  void SaveBackLog();
  // Leaves back-scroll mode (button 2).
  void EndBackScroll();

  int LineCount() const;
  // The line in the code page (as the back log is saved), and as shown.
  const std::string& Line(int index) const;
  QString Shown(int index) const;
  bool BackScrolling() const { return backScroll_; }
  QListView* List() const { return list_; }
  // Saves the position and, unless a run is going (Close disabled),
  // closes the log; the destructor does it when this was not called.
  void Closing();

 protected:
  void reject() override;  // no system menu: only Close closes it
  void closeEvent(QCloseEvent* event) override;

 private:
  void EnterBackScroll();
  void ScrollToEnd();

  const std::unique_ptr<Ui::view> ui_;
  std::unique_ptr<InfoLineModel> model_;
  QListView* list_ = nullptr;
  bool backScroll_ = false;
  bool closing_ = false;
  bool scrollPending_ = false;
};

// InfoOpen, at the start of every run: 0 when the window is open
// afterwards (its Close button disabled until the run's end), -1 when it
// cannot be made.
int InfoWindowOpen(QWidget* owner);
// InfoClose, and the Close button: destroys the window (position saved,
// log closed unless a run holds it).
void InfoWindowClose();
InfoWindow* CurrentInfoWindow();
