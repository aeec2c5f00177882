// The main window "TLBX32": the menu MENU_TLBX, the accelerators
// TLBXACCL, five picture buttons, the status line and file drops. It is
// the receiver of the runs' private messages (HandleMessage), dispatches
// every command through the CommandTable and owns the one worker thread.
// UI thread only.
#pragma once
#include <QMainWindow>
#include <QTimer>
#include <QUrl>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "shell/message_ids.h"
#include "shell/run_services.h"

class QAction;
class QMenu;
class QShortcut;
class StatusLine;
class ToolbarButton;
class WorkerThread;

// What UM_MESSAGEBOX carries.
struct MessageBoxRequest {
  const char* text;
  const char* title;
  uint32_t style;
};

// The pages of the bundled manual the help commands open.
enum class HelpPage { kIndex, kHelpOnHelp };

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The handle the engine passes around for this window.
  Window Handle() { return static_cast<QWidget*>(this); }

  // The private messages of the runs (SendMessage): the receiver's result.
  intptr_t HandleMessage(uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0);
  // PostMessage: handled later by the event loop, in the order posted.
  void Post(uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0);

  // WM_COMMAND: the CommandTable row of the id. While a run is busy only
  // the help commands (116, 117, 118) do anything.
  void Command(uint32_t id);
  bool CommandsEnabled() const { return commandsEnabled_; }
  void EnableCommands(bool enabled);

  // Runs body on the worker thread (after the previous one has returned).
  void StartWorker(std::function<void()> body);
  WorkerThread& Worker() { return *worker_; }

  // WM_DROPFILES with the dropped files' host paths.
  void DropFiles(const QStringList& hostPaths);
  int DropPending() const { return dropPending_; }

  // The command line's procedure file (a Windows path): loaded, and its
  // run posted; message 2089 when it cannot be read.
  void RunProcedureFile(const char* path);

  // The hint shown for button k (203 to 207), any other k the default.
  void UpdateHint(int k);
  StatusLine* Status() const { return status_; }
  ToolbarButton* Button(int id) const;
  QAction* MenuAction(uint32_t command) const;
  QMenu* Popup(int position) const;

  // Opens a page of the manual with the desktop's viewer; tests replace
  // the opener. A manual that is not there, or no viewer for it (said
  // when xdg-open ends with a failure, or the opener returns false), is
  // said in a message box naming the file. False when said at once.
  bool OpenHelp(HelpPage page);
  static QUrl HelpUrl(HelpPage page);
  void SetUrlOpenerForTesting(std::function<bool(const QUrl&)> opener);

  // Ends the window without questions (UM_QUIT does this).
  void Destroy();
  // SIGTERM or SIGHUP came: every modal window is closed as by Esc, a run
  // stops as at a stop answered yes (the host sees to that), and once no
  // run is left the window ends without 2079.
  void EndOnSignal();

 signals:
  // The window was destroyed: the message loop is to end.
  void Destroyed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenu();
  void BuildAccelerators();
  void BuildClientArea();
  void FitSize();
  bool ConfirmExit();
  void Teardown();
  void SayHelpCannotOpen(MessageId message, const QString& file);
  void EndRun();
  void StartProcedureRun();
  void EndProcedureRunMessage();
  void StartDroppedRun(uint32_t message);
  void EndWhenIdle();

  StatusLine* status_ = nullptr;
  std::array<ToolbarButton*, 5> buttons_{};
  std::vector<QMenu*> popups_;
  std::vector<std::pair<uint32_t, QAction*>> actions_;
  std::vector<std::pair<uint32_t, QShortcut*>> shortcuts_;
  WorkerThread* worker_ = nullptr;
  std::function<bool(const QUrl&)> urlOpener_;
  bool commandsEnabled_ = true;
  int dropPending_ = 0;
  int lastHint_ = 0;
  bool dropIndexRun_ = false;
  bool destroying_ = false;
  QTimer* endTimer_ = nullptr;  // while an end by signal waits
};

// The main window of the process (set while one exists), for the host.
MainWindow* TheMainWindow();
