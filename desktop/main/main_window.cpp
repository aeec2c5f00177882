/*
 * Builds the main window and leads menu entries, accelerators and toolbar buttons through one
 * gate, Command, to the command table. A run started here first disables the commands, then works
 * on the worker thread; its end message comes back through HandleMessage, which closes the status
 * dialog and enables the commands again. A dropped file ends in the same kind of run by way of a
 * posted message, and dropPending_ refuses another drop until that is over. Closing by the user,
 * by UM_QUIT or by an end signal meets in Teardown, with destroying_ keeping it from happening
 * twice.
 */
#include "desktop/main/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QShortcut>
#include <cstring>

#include "desktop/common/control_id.h"
#include "desktop/common/dialog_template.h"
#include "desktop/common/fileref_dialog.h"
#include "desktop/common/how_to_cook_dialog.h"
#include "desktop/common/icons.h"
#include "desktop/common/message_box_dialog.h"
#include "desktop/common/window_location.h"
#include "desktop/main/command_table.h"
#include "desktop/main/help_viewer.h"
#include "desktop/main/manual_location.h"
#include "desktop/main/menu_resource.h"
#include "desktop/main/run_record.h"
#include "desktop/main/status_line.h"
#include "desktop/main/toolbar_bitmaps.h"
#include "desktop/main/toolbar_button.h"
#include "desktop/main/worker_thread.h"
#include "desktop/savesets/mediaset_dialog.h"
#include "inspect/index_list.h"
#include "inspect/index_list_commands.h"
#include "inspect/index_list_run.h"
#include "inspect/view_test_job.h"
#include "inspect/view_test_run.h"
#include "platform/code_page.h"
#include "platform/path.h"
#include "procedures/procedure_file.h"
#include "procedures/procedure_run.h"
#include "settings/settings.h"
#include "shell/message_ids.h"
#include "shell/run_tally.h"
#include "shell/strip_extension.h"

namespace {

// Set by the constructor and cleared by the destructor; callers of TheMainWindow must expect null
// outside that time.
MainWindow* theMainWindow = nullptr;

// The frame metrics the window's size is computed with.
constexpr int kFrame = 4;       // SM_CXFRAME
constexpr int kBorder = 1;      // SM_CXBORDER
constexpr int kFixedFrame = 3;  // the frame of a window without a sizing border
constexpr int kButtonTop = 2;

// The client area: the button face filled edge to edge.
class ClientArea : public QWidget {
 public:
  // Without tracking, mouse moves arrive only while a button is held, and the window's event
  // filter would not see the pointer leave a toolbar button for the bare area.
  explicit ClientArea(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setBrush(palette().color(QPalette::Button));
    // The one-pixel outline lies at x + width, so one is taken off: an area 200 wide is covered
    // from 0 to 199.
    p.drawRect(0, 0, width() - 1, height() - 1);
  }
};

// Lets waiting events through for at most the given seconds.
void PumpMessagesFor(int seconds) {
  // A limit, not a delay: processEvents returns as soon as nothing is waiting, so 3 means at most
  // 3000 ms. User input is handled here too, which is why the runs disable the commands before
  // they pump.
  QCoreApplication::processEvents(QEventLoop::AllEvents, seconds * 1000);
}

// Handles whatever is waiting now, which may be more than one event.
void PumpOneMessage() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// The extension of the path's last component, with its dot ("" if none).
std::string Extension(const char* path) {
  // The dot is looked for after the last backslash only, so a dot in a folder's name does not
  // count: "C:\a.b\list" gives "", "C:\a.b\list.idx" gives ".idx".
  const char* slash = FindLastChar(path, '\\');
  const char* name = slash ? slash + 1 : path;
  const char* dot = FindLastChar(name, '.');
  return dot ? std::string(dot) : std::string();
}

// A host path as a Windows path (kMaxPath bytes), or the message that
// refuses it.
MessageId DroppedWindowsPath(const QString& hostPath, char* out) {
  const std::string host = QDir::cleanPath(QFileInfo(hostPath).absoluteFilePath()).toStdString();
  if (FromHostPath(host, out, kMaxPath)) return kMsgNone;
  // Only the part below the drive's folder must fit the code page; the
  // whole path is what the user sees named.
  std::string ansi;
  // FromHostPath does not tell why it refused. A path that converts as a whole can only have
  // lacked a drive; one that does not is put down to the code page.
  return HostToAnsi(host, &ansi) ? kMsgDropNoDrive : kMsgDropNotRepresentable;
}

void ShowRefusal(MainWindow& main, MessageId message, const QString& hostPath) {
  // The name cannot reach the code page itself: what the code page lacks
  // is shown as \uXXXX, never as another character or a '?'.
  const std::string name = Utf8ToAnsiEscaped(hostPath.toStdString());
  char text[1024];
  // The message itself is the format and takes the name as its one string; a very long name is cut
  // to fit the buffer.
  std::snprintf(text, sizeof text, msg(message), name.c_str());
  msgbox(main.Handle(), text, kBoxTitle, MB_ICONHAND);
}

}  // namespace

MainWindow* TheMainWindow() { return theMainWindow; }

// The order matters: FitSize measures the menu bar and places the status line, so both must exist
// by then, and the stored location is applied to a window that already has its final size.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), worker_(new WorkerThread(this)) {
  theMainWindow = this;
  setObjectName(QStringLiteral("TLBX32"));
  setWindowTitle(QStringLiteral("TLBX32"));
  setWindowIcon(ResourceIcon(IconId::kTlbxIcon));
  setAcceptDrops(true);
  BuildMenu();
  BuildClientArea();
  BuildAccelerators();
  FitSize();
  LoadLocation(this, kMainLocation);
  setWindowTitle(QString::fromUtf8(kBoxTitle));
}

MainWindow::~MainWindow() {
  // The thread may still be inside a run's last steps that call on us.
  worker_->WaitIdle();
  // A window made later may have put itself here; only our own pointer is cleared.
  if (theMainWindow == this) theMainWindow = nullptr;
}

void MainWindow::BuildMenu() {
  // A std::function rather than a plain lambda, because it calls itself for popups inside popups.
  std::function<void(QMenu*, const std::vector<MenuEntry>&)> fill =
      [&](QMenu* menu, const std::vector<MenuEntry>& entries) {
        for (const MenuEntry& e : entries) {
          switch (e.kind) {
            case MenuEntry::Kind::kSeparator:
              menu->addSeparator();
              break;
            case MenuEntry::Kind::kPopup:
              fill(menu->addMenu(e.text), e.entries);
              break;
            case MenuEntry::Kind::kCommand: {
              QAction* action = menu->addAction(e.text);
              action->setObjectName(ControlName("id", static_cast<int>(e.command)));
              const uint32_t id = e.command;
              connect(action, &QAction::triggered, this, [this, id] { Command(id); });
              actions_.emplace_back(id, action);
              break;
            }
          }
        }
      };
  for (const MenuEntry& top : LoadMenuTlbx()) {
    QMenu* popup = menuBar()->addMenu(top.text);
    fill(popup, top.entries);
    popups_.push_back(popup);
  }
}

// These shortcuts are objects apart from the menu's actions, so disabling an action does not
// silence its key; shortcuts_ keeps them for EnableCommands.
void MainWindow::BuildAccelerators() {
  for (const Accelerator& a : LoadTlbxAccl()) {
    auto* shortcut = new QShortcut(a.key, this);
    shortcut->setContext(Qt::WindowShortcut);
    const uint32_t id = a.command;
    connect(shortcut, &QShortcut::activated, this, [this, id] { Command(id); });
    shortcuts_.emplace_back(id, shortcut);
  }
}

void MainWindow::BuildClientArea() {
  auto* client = new ClientArea(this);
  // Lets eventFilter see the mouse moves over the area between and around the buttons.
  client->installEventFilter(this);
  setCentralWidget(client);
  status_ = new StatusLine(client);
  for (int i = 0; i < 5; ++i) {
    // The ids 203 to 207 belong to places 0 to 4 of buttons_; Button and UpdateHint count on the
    // same offset.
    const int id = 203 + i;
    auto* button = new ToolbarButton(id, client);
    button->move(kFrame + i * kToolbarBitmapWidth, kButtonTop);
    connect(button, &ToolbarButton::Hovered, this,
            [this](int id) { HandleMessage(UM_BUTTONHOVER, static_cast<uintptr_t>(id)); });
    connect(button, &QAbstractButton::clicked, this, [this, id] { Command(id); });
    buttons_[i] = button;
  }
  status_->SetText(Msg(kMsgHintChoose));
}

void MainWindow::FitSize() {
  // The frame is the window system's: the client takes what the outer
  // size leaves inside a fixed frame, and the menu bar sits on top.
  const int outerWidth = 5 * kToolbarBitmapWidth + 2 * kFrame + 5 * kBorder;
  // With a bitmap width of W the outer width is 5W + 8 + 5 and the client gets 5W + 7. The fifth
  // button's place ends at 5W + 4, which leaves three pixels to its right.
  const int clientWidth = outerWidth - 2 * kFixedFrame;
  // The buttons start two pixels down, so the four extra pixels leave two more between them and
  // the status line.
  const int clientHeight = kToolbarBitmapHeight + kStatusLineHeight + kFrame;
  centralWidget()->setFixedSize(clientWidth, clientHeight);
  status_->setGeometry(0, clientHeight - kStatusLineHeight, clientWidth, kStatusLineHeight);
  const int menuHeight = menuBar()->sizeHint().height();
  setFixedSize(clientWidth, clientHeight + menuHeight);
}

ToolbarButton* MainWindow::Button(int id) const {
  return id >= 203 && id <= 207 ? buttons_[id - 203] : nullptr;
}

// Gives the first entry with this command, or null; actions_ is a plain list and does not rule out
// a command that stands in two menus.
QAction* MainWindow::MenuAction(uint32_t command) const {
  for (const auto& [id, action] : actions_) {
    if (id == command) return action;
  }
  return nullptr;
}

QMenu* MainWindow::Popup(int position) const {
  return position >= 0 && position < static_cast<int>(popups_.size()) ? popups_[position] : nullptr;
}

// Menu, accelerators and toolbar all come through here, so the test holds even for a call that the
// greyed controls did not stop. Help stays available during a run. A command without a row or a
// handler is ignored.
void MainWindow::Command(uint32_t id) {
  if (!commandsEnabled_ && !IsHelpCommand(id)) return;
  const CommandRow* row = FindCommand(id);
  if (row == nullptr || row->handler == nullptr) return;
  row->handler(*this, id);
}

void MainWindow::EnableCommands(bool enabled) {
  // closeEvent, dragEnterEvent and EndWhenIdle read this flag as the sign that no run is busy, so
  // each run that clears it must reach EndRun.
  commandsEnabled_ = enabled;
  // A disabled popup leaves its entries' shortcuts alive: every entry and
  // accelerator outside Help follows the popups.
  for (int position = 0; position < 3 && position < static_cast<int>(popups_.size()); ++position) {
    popups_[position]->menuAction()->setEnabled(enabled);
    // The search also finds the entries that open nested popups, which BuildMenu does not put in
    // actions_.
    for (QAction* action : popups_[position]->findChildren<QAction*>()) action->setEnabled(enabled);
  }
  for (const auto& [id, action] : actions_) {
    if (!IsHelpCommand(id)) action->setEnabled(enabled);
  }
  for (const auto& [id, shortcut] : shortcuts_) {
    if (!IsHelpCommand(id)) shortcut->setEnabled(enabled);
  }
  for (ToolbarButton* button : buttons_) button->setEnabled(enabled);
}

// Takes a button's id or anything else, such as -1, for the general hint: 205 picks kHints[2], the
// view hint. Mouse moves call this over and over, so an unchanged k returns before the status line
// is touched.
void MainWindow::UpdateHint(int k) {
  if (k == lastHint_) return;
  static const MessageId kHints[] = {kMsgHintBackup, kMsgHintRestore, kMsgHintView, kMsgHintTest,
                                     kMsgExiting};
  status_->SetText(Msg(k >= 203 && k <= 207 ? kHints[k - 203] : kMsgHintChoose));
  lastHint_ = k;
}

void MainWindow::StartWorker(std::function<void()> body) { worker_->Start(std::move(body)); }

// Can be called from a worker and returns at once; the message is handled in a later turn of the
// UI thread. The arguments are copied as numbers, so a pointer in lparam would have to stay valid
// until then.
void MainWindow::Post(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  QMetaObject::invokeMethod(
      this, [this, message, wparam, lparam] { HandleMessage(message, wparam, lparam); },
      Qt::QueuedConnection);
}

// Runs on the UI thread. Pointers in lparam are borrowed for the length of the call, which suits a
// sender that waits. Only UM_MESSAGEBOX has a result to give, the button chosen; the others, and
// unknown messages, return 0.
intptr_t MainWindow::HandleMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case UM_BUTTONHOVER:
      UpdateHint(static_cast<int>(wparam));
      return 0;
    case UM_CLOSEINFO:
      InfoClose();
      return 0;
    case UM_BACKUPEND:
      SaveStatClose();
      EndRun();
      return 0;
    case UM_MEDIAREQUEST:
      RunMediaSetDialog(this, *reinterpret_cast<SaveSet*>(lparam));
      return 0;
    case UM_RESTOREEND:
      LoadStatClose();
      EndRun();
      return 0;
    case UM_INSPECTEND:
      VtStatClose();
      // The index-list worker leaves the Close button to the one who
      // started it.
      if (dropIndexRun_) InfoEnableClose(1);
      // Cleared here so that a later view or test does not enable the Close button in its place.
      dropIndexRun_ = false;
      EndRun();
      return 0;
    case UM_ENABLECOMMANDS:
      EnableCommands(wparam == 1);
      return 0;
    case UM_RUNPROCEDURE:
      StartProcedureRun();
      return 0;
    case UM_PROCEDUREEND:
      EndProcedureRunMessage();
      return 0;
    case UM_QUIT:
      Destroy();
      return 0;
    case UM_DROPVIEW:
    case UM_DROPTEST:
    case UM_DROPINDEX:
      StartDroppedRun(message);
      return 0;
    case UM_MESSAGEBOX: {
      const auto* request = reinterpret_cast<const MessageBoxRequest*>(lparam);
      return ShowMessageBox(this, request->text, request->title, request->style);
    }
    default:
      return 0;
  }
}

// Common end of every run, dropped or not: the drop that started it no longer blocks the next one.
void MainWindow::EndRun() {
  EnableCommands(true);
  dropPending_ = 0;
}

// Expects a procedure already loaded and named by SetNextProcedureRun. The commands go off before
// the first pump, since an event handled there could otherwise start a second run.
void MainWindow::StartProcedureRun() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  EnableCommands(false);
  InfoOpen(Handle());
  PumpOneMessage();
  SaveStatOpen(Handle());
  SaveStatEnableCancel(0);
  PumpOneMessage();
  InfoClear();
  InfoLine(msg(kMsgBackupStarts));
  PumpMessagesFor(3);
  Window main = Handle();
  ResetRunTally();
  StartWorker([main] {
    // Taken on the worker, so the time spent opening windows and pumping events is not counted in
    // the run.
    const RunClock::time_point began = RunClock::now();
    RecordRun("run", ProcedureWorker(main), 0, began);
  });
  // The wait cursor covers only the preparation; the run goes on in the worker.
  QApplication::restoreOverrideCursor();
}

void MainWindow::EndProcedureRunMessage() {
  const int quit = EndProcedureRun();
  EndRun();
  // Posted rather than called, so the window is not torn down inside the handling of the run's own
  // end message.
  if (quit == 1) Post(UM_QUIT);
}

// The save set's name must already be in TheViewTestJob, where DropFiles puts it before posting.
// The record is filled before the worker starts, because the worker reads it through the global.
void MainWindow::StartDroppedRun(uint32_t message) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  EnableCommands(false);
  InfoOpen(Handle());
  PumpOneMessage();
  TheViewTestRunRecord = ViewTestRunRecord{Handle(), &TheViewTestJob, 0};
  InfoOpen(Handle());
  InfoClear();
  VtStatOpen(Handle());
  int (*worker)(ViewTestRunRecord*) = nullptr;
  switch (message) {
    case UM_DROPVIEW:
      VtStatText(0, msg(kMsgTitleView));
      InfoLine(msg(kMsgViewStarts));
      worker = ViewWorker;
      break;
    case UM_DROPTEST:
      VtStatText(0, msg(kMsgTitleTest));
      InfoLine(msg(kMsgTestStarts));
      worker = TestWorker;
      break;
    default:
      VtStatText(0, msg(kMsgTitleIndexCreate));
      // Remembered until UM_INSPECTEND, which then enables the information window's Close button.
      dropIndexRun_ = true;
      worker = CreateIndexWorker;
      break;
  }
  PumpMessagesFor(3);
  const char* word = message == UM_DROPVIEW ? "view" : message == UM_DROPTEST ? "test" : "index";
  StartWorker([worker, word] {
    const RunClock::time_point began = RunClock::now();
    const int result = worker(&TheViewTestRunRecord);
    RecordRun(word, result, TheViewTestRunRecord.mismatches, began);
  });
  QApplication::restoreOverrideCursor();
}

// Only the first path is used. dropPending_ stays 1 after a message has been posted and falls in
// EndRun; every other way out must clear it itself, or no further drop would be taken. A procedure
// answered No clears it here, one answered Yes keeps it until UM_PROCEDUREEND. The first toolbar
// button, disabled during a run, shows whether one is busy.
void MainWindow::DropFiles(const QStringList& hostPaths) {
  if (dropPending_ == 1 || !buttons_[0]->isEnabled()) return;
  if (hostPaths.isEmpty()) return;
  dropPending_ = 1;
  char path[kMaxPath];
  if (const MessageId refusal = DroppedWindowsPath(hostPaths.front(), path); refusal != kMsgNone) {
    ShowRefusal(*this, refusal, hostPaths.front());
    dropPending_ = 0;
    return;
  }
  const std::string extension = Extension(path);
  // Only the first volume is taken: "set.002" falls through to the wrong-extension message.
  if (extension == ".001") {
    const int choice = ShowHowToCook(this);
    if (choice != kHowToCookView && choice != kHowToCookTest && choice != kHowToCookIndex) {
      dropPending_ = 0;
      return;
    }
    // As the Create command: an existing list is replaced only on Yes.
    if (choice == kHowToCookIndex && ConfirmIndexListReplace(Handle()) != 1) {
      dropPending_ = 0;
      return;
    }
    std::memcpy(TheViewTestJob.saveSetName, path, std::strlen(path) + 1);
    StripExtension(TheViewTestJob.saveSetName);
    Post(choice == kHowToCookView ? UM_DROPVIEW : choice == kHowToCookTest ? UM_DROPTEST : UM_DROPINDEX);
    return;
  }
  if (CompareNoCase(extension.c_str(), ".IDX") == 0) {
    // As the Load command: 2038 on success, 2033 when the file cannot be loaded.
    IndexListLoadCommand(Handle(), path);
    dropPending_ = 0;
    return;
  }
  if (CompareNoCase(extension.c_str(), ".PRC") == 0) {
    // Loaded before the question, so a file that cannot run is refused without asking.
    if (LoadProcedure(path) == kProcedureOk) {
      SetNextProcedureRun(path, false);
      if (msgbox(Handle(), msg(kMsgAskRunProcedure), kBoxTitle, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        Post(UM_RUNPROCEDURE);
        return;
      }
    } else {
      msgbox(Handle(), msg(kMsgProcedureLoadFailed), kBoxTitle, MB_ICONHAND);
    }
    dropPending_ = 0;
    return;
  }
  msgbox(Handle(), msg(kMsgWrongExtension), kBoxTitle, MB_ICONHAND);
  dropPending_ = 0;
}

// Asks no question, unlike a dropped procedure, and passes true to SetNextProcedureRun where the
// drop passes false. The run starts from the event loop, after this has returned.
void MainWindow::RunProcedureFile(const char* path) {
  if (LoadProcedure(path) == kProcedureOk) {
    SetNextProcedureRun(path, true);
    Post(UM_RUNPROCEDURE);
  } else {
    msgbox(Handle(), msg(kMsgProcedureLoadFailed), kBoxTitle, MB_ICONHAND);
  }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Refusing here shows the user during the drag that nothing can be dropped; DropFiles tests
  // again, since a run may begin before the drop.
  if (event->mimeData()->hasUrls() && commandsEnabled_ && dropPending_ == 0) {
    event->acceptProposedAction();
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    // Links that are not local files are left out; if nothing remains, DropFiles does nothing.
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  event->acceptProposedAction();
  DropFiles(paths);
}

void MainWindow::leaveEvent(QEvent* event) {
  UpdateHint(-1);
  QMainWindow::leaveEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Moves over a toolbar button go to the button, so one seen here means the pointer is on none.
  // The event is passed on, not consumed.
  if (watched == centralWidget() && event->type() == QEvent::MouseMove) UpdateHint(-1);
  return QMainWindow::eventFilter(watched, event);
}

// Only a refusal of the first question keeps the window open. Declining to save the index list,
// cancelling the file dialog or a failed write still lets the exit go on.
bool MainWindow::ConfirmExit() {
  if (NoExitCheckOnExit == 0 &&
      msgbox(Handle(), msg(kMsgAskExit), kBoxTitle, MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return false;
  }
  if (SaveCheckOnExit != 0 && IndexListExists() &&
      msgbox(Handle(), msg(kMsgAskSaveIndex), kBoxTitle, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    char result[kMaxPath] = {};
    RefRequest request;
    request.mode = 0;
    request.mask = "*.*";
    request.result = result;
    request.title = msg(kMsgTitleIndexSave);
    if (FileRefForOutput(this, request, {TheIndexList.header.linkedSaveSetName}) == kRefConfirmed) {
      if (IndexListSave(result) == 0) {
        msgbox(Handle(), msg(kMsgRunDone), kBoxTitle, MB_ICONINFORMATION);
      } else {
        msgbox(Handle(), msg(kMsgDataWriteFailed), kBoxTitle, MB_ICONHAND);
      }
    }
  }
  return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The close box, Alt+F4, command 124 and button 207. While a run is
  // busy the close command is greyed; UM_QUIT comes through Destroy.
  if (destroying_) {
    event->accept();
    return;
  }
  if (!commandsEnabled_ || !ConfirmExit()) {
    event->ignore();
    return;
  }
  Teardown();
  event->accept();
  emit Destroyed();
}

void MainWindow::EndOnSignal() {
  // A second signal finds the timer running and changes nothing.
  if (destroying_ || endTimer_ != nullptr) return;
  endTimer_ = new QTimer(this);
  // Dialogs and runs end in their own time, so the state is looked at every 20 ms until the window
  // can go.
  endTimer_->setInterval(20);
  connect(endTimer_, &QTimer::timeout, this, [this] { EndWhenIdle(); });
  endTimer_->start();
  EndWhenIdle();
}

// Closes at most one modal window per call: with two dialogs stacked, the lower one is reached at
// a later tick, once the upper has gone. The request is queued so that the dialog ends from the
// event loop.
void MainWindow::EndWhenIdle() {
  if (destroying_) return;
  if (QWidget* modal = QApplication::activeModalWidget()) {
    // As Esc would: a question gives its No, MEDIASET cancels.
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    } else {
      QMetaObject::invokeMethod(modal, "close", Qt::QueuedConnection);
    }
    return;
  }
  // An idle worker is not enough: the commands come back only when the run's end message has been
  // handled, and a start still pending would use the window.
  if (!commandsEnabled_ || worker_->Running() || worker_->StartPending()) return;
  endTimer_->stop();
  Destroy();
}

void MainWindow::Destroy() {
  if (destroying_) return;
  // Must come before close(), whose event would otherwise ask the exit questions or be refused
  // during a run.
  Teardown();
  close();
  emit Destroyed();
}

void MainWindow::Teardown() {
  destroying_ = true;
  setAcceptDrops(false);
  SaveLocation(this, kMainLocation);
}

void MainWindow::SayHelpCannotOpen(MessageId message, const QString& file) {
  char text[1024];
  std::snprintf(text, sizeof text, msg(message), Utf8ToAnsiLossy(file.toStdString()).c_str());
  msgbox(Handle(), text, kBoxTitle, MB_ICONEXCLAMATION);
}

// True means that a viewer was started, not that the manual is on the screen: when xdg-open fails
// later, the message comes from the callback. An opener that has been set answers at once, so its
// failure is returned as false.
bool MainWindow::OpenHelp(HelpPage page) {
  const QUrl url = HelpUrl(page);
  const QString file = url.toLocalFile();
  if (!QFileInfo::exists(file)) {
    SayHelpCannotOpen(kMsgManualMissing, file);
    return false;
  }
  if (urlOpener_) {
    if (urlOpener_(url)) return true;
    SayHelpCannotOpen(kMsgNoManualViewer, file);
    return false;
  }
  ShowInViewer(file, this, [this, file] { SayHelpCannotOpen(kMsgNoManualViewer, file); });
  return true;
}

void MainWindow::SetUrlOpenerForTesting(std::function<bool(const QUrl&)> opener) {
  urlOpener_ = std::move(opener);
}

QUrl MainWindow::HelpUrl(HelpPage page) {
  // Without a manual anywhere, the name an installed program's would have.
  QString folder = ManualFolder();
  if (folder.isEmpty()) folder = InstalledManualFolder();
  const QString file = page == HelpPage::kIndex ? QStringLiteral("index.html") : QStringLiteral("help.html");
  return QUrl::fromLocalFile(folder + QLatin1Char('/') + file);
}
