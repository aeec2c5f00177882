/*
 * Carries a run's calls on its windows from the worker to the UI thread. Calls that need an answer
 * or must be finished on return go through Send, which keeps the worker waiting; lines, field
 * texts and progress are stored under mutex_ and shown together by a later Drain. A call made on
 * the UI thread itself acts directly, after a drain of its own. logMutex_ guards the log
 * separately, so writing a line to the file does not hold up the queue. After an end signal,
 * message boxes and media requests are answered without a window.
 */
#include "desktop/main/gui_host.h"

#include <QThread>
#include <future>
#include <QWidget>

#include "desktop/common/info_window.h"
#include "desktop/common/message_box_dialog.h"
#include "desktop/common/status_dialog.h"
#include "desktop/common/wait_note_dialog.h"
#include "desktop/main/end_signals.h"
#include "desktop/main/main_window.h"
#include "desktop/main/window_messages.h"
#include "platform/code_page.h"
#include "savesets/save_set.h"
#include "settings/log_file.h"
#include "shell/stop_question.h"

namespace {

QWidget* Widget(Window w) { return static_cast<QWidget*>(w); }

// Used as a map key and as a position in progress_, which has three places, so a dialog's value
// must be 0, 1 or 2.
int Index(StatDialog which) { return static_cast<int>(which); }

}  // namespace

GuiHost::GuiHost(QObject* parent) : QObject(parent) {
  drainTimer_.setSingleShot(true);
  drainTimer_.setInterval(kDrainDelayMs);
  connect(&drainTimer_, &QTimer::timeout, this, &GuiHost::Drain);
}

bool GuiHost::OnUiThread() const { return QThread::currentThread() == thread(); }

// The caller must not hold mutex_, since Drain locks it and a waiting worker would never be
// released. The references to f and handled stay valid because the worker does not leave this
// function before set_value has run.
template <class F>
void GuiHost::Send(F&& f) {
  if (OnUiThread()) {
    Drain();
    f();
    return;
  }
  // A blocking queued call; the wait is a std::promise rather than Qt's
  // own, so that thread checkers see the hand-over.
  blockingCalls_.fetch_add(1, std::memory_order_relaxed);
  std::promise<void> handled;
  std::future<void> done = handled.get_future();
  QMetaObject::invokeMethod(
      this,
      [this, &f, &handled] {
        Drain();
        f();
        handled.set_value();
      },
      Qt::QueuedConnection);
  done.wait();
}

// The caller holds mutex_. drainPosted_ stays true until Drain clears it, so a hundred lines
// queued in between post a single call. The timer lives on the UI thread and may only be started
// there, hence the queued call rather than a direct start.
void GuiHost::QueueDrainLocked() {
  if (drainPosted_) return;
  drainPosted_ = true;
  ++drainsPosted_;
  // The drain waits a moment, so a fast run's reports are shown in a few
  // large batches rather than one per turn of the UI thread; a blocking
  // call or a post still drains first.
  QMetaObject::invokeMethod(this, [this] { drainTimer_.start(); }, Qt::QueuedConnection);
}

uint64_t GuiHost::BlockingCalls() const { return blockingCalls_.load(std::memory_order_relaxed); }

uint64_t GuiHost::DrainsPosted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return drainsPosted_;
}

// Takes everything pending under the lock but shows it after the lock is released, so workers can
// go on queuing while the windows are painted. Clearing drainPosted_ in the same locked block
// means that a report queued from then on posts a new drain and is not left behind.
void GuiHost::Drain() {
  std::vector<std::string> lines;
  std::map<std::pair<int, int>, std::string> fields;
  std::array<Progress, 3> progress;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lines.swap(lines_);
    fields.swap(fields_);
    progress = progress_;
    for (Progress& p : progress_) p.pending = false;
    drainPosted_ = false;
  }
  // What the timer was waiting to show has just been taken.
  drainTimer_.stop();
  if (!lines.empty()) {
    // With 1 as wparam the last argument points to a vector of lines; with 0, as in InfoLine, to a
    // single text.
    InfoWindowMessage(UM_INFOLINE, 1, reinterpret_cast<intptr_t>(&lines));
  }
  // Shown in the order of the keys, by dialog and then field, not in the order the run set them.
  for (const auto& [key, text] : fields) {
    StatusDialogMessage(static_cast<StatDialog>(key.first), UM_SETFIELD, static_cast<uintptr_t>(key.second),
                        reinterpret_cast<intptr_t>(text.c_str()));
  }
  for (int i = 0; i < 3; ++i) {
    if (!progress[i].pending) continue;
    const ProgressPair pair{progress[i].done, progress[i].total};
    StatusDialogMessage(static_cast<StatDialog>(i), UM_PROGRESS, 0, reinterpret_cast<intptr_t>(&pair));
  }
}

int GuiHost::MessageBox(Window owner, const char* text, const char* title, uint32_t style) {
  const bool stop = IsStopQuestionText(text);
  // The low four bits of the style hold the set of buttons, so an icon flag added to MB_YESNO does
  // not disturb the comparison.
  const bool question = (style & 0x0F) == MB_YESNO;
  // After TERM or HUP nothing is shown: the stop is answered yes, any other
  // question as Esc would answer it.
  if (EndSignalReceived()) return stop ? IDYES : question ? IDNO : IDOK;
  int result = -1;
  Send([&] {
    MessageBoxRequest request{text, title, style};
    if (MainWindow* main = TheMainWindow()) {
      result = static_cast<int>(
          main->HandleMessage(UM_MESSAGEBOX, 0, reinterpret_cast<intptr_t>(&request)));
    } else {
      // Without a main window the caller's owner is used; otherwise the main window owns the box,
      // whatever owner was passed.
      result = ShowMessageBox(Widget(owner), text, title, style);
    }
  });
  // A stop question closed by the signal's end of every window.
  if (stop && EndSignalReceived()) return IDYES;
  return result;
}

int GuiHost::WaitOn(Window owner, const char* text) {
  int result = -1;
  Send([&] { result = WaitNoteOn(Widget(owner), text); });
  return result;
}

void GuiHost::WaitOff() {
  Send([] { WaitNoteOff(); });
}

void GuiHost::InfoOpen(Window owner) {
  Send([&] { InfoWindowOpen(Widget(owner)); });
}

void GuiHost::InfoClose() {
  Send([this] {
    // Taken inside the call, after Send has drained, so that no worker is in LogFileWrite while
    // the window closes.
    std::lock_guard<std::mutex> lock(logMutex_);
    InfoWindowClose();
  });
}

void GuiHost::InfoClear() {
  Send([] {
    if (InfoWindow* window = CurrentInfoWindow()) window->Clear();
  });
}

// The log is written at once on the calling thread; only the window's copy waits for a drain. The
// queue copies the text, so the caller may reuse its buffer on return.
void GuiHost::InfoLine(const char* text) {
  {
    std::lock_guard<std::mutex> lock(logMutex_);
    LogFileWrite(text);
  }
  if (OnUiThread()) {
    Drain();
    InfoWindowMessage(UM_INFOLINE, 0, reinterpret_cast<intptr_t>(text));
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.emplace_back(text);
  QueueDrainLocked();
}

void GuiHost::InfoLineUtf8(const char* utf8) {
  {
    std::lock_guard<std::mutex> lock(logMutex_);
    LogFileWrite(Utf8ToAnsiEscaped(utf8).c_str());
  }
  std::string line = InfoWindow::Utf8Line(utf8);
  if (OnUiThread()) {
    Drain();
    std::vector<std::string> one{std::move(line)};
    InfoWindowMessage(UM_INFOLINE, 1, reinterpret_cast<intptr_t>(&one));
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Goes into the same queue as the lines of InfoLine, which keeps both kinds in the order they
  // were reported.
  lines_.push_back(std::move(line));
  QueueDrainLocked();
}

void GuiHost::InfoEnableClose(int flag) {
  // Posted, as UM_ENABLECLOSE is: after every line queued before it.
  QMetaObject::invokeMethod(
      this,
      [this, flag] {
        Drain();
        InfoWindowMessage(UM_ENABLECLOSE, static_cast<uintptr_t>(flag), 0);
      },
      Qt::QueuedConnection);
}

void GuiHost::InfoLogOpen() {
  Send([this] {
    std::lock_guard<std::mutex> lock(logMutex_);
    InfoWindowMessage(UM_LOGOPEN, 0, 0);
  });
}

void GuiHost::InfoLogClose() {
  Send([this] {
    std::lock_guard<std::mutex> lock(logMutex_);
    InfoWindowMessage(UM_LOGCLOSE, 0, 0);
  });
}

void GuiHost::StatOpen(StatDialog which, Window owner) {
  Send([&] { StatusDialogOpen(which, Widget(owner)); });
  // Opening lowered the dialog's flag: after TERM or HUP the run stops at
  // its first check all the same.
  if (EndSignalReceived()) AbortRequestOf(which).store(1);
}

void GuiHost::StatClose(StatDialog which) {
  Send([&] { StatusDialogClose(which); });
}

void GuiHost::StatText(StatDialog which, int field, const char* text) {
  if (OnUiThread()) {
    Drain();
    StatusDialogMessage(which, UM_SETFIELD, static_cast<uintptr_t>(field), reinterpret_cast<intptr_t>(text));
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces a text not yet shown: if a field is set to "a" and then "b" before a drain, only "b"
  // reaches the dialog.
  fields_[{Index(which), field}] = text;
  QueueDrainLocked();
}

void GuiHost::StatProgress(StatDialog which, int32_t done, int32_t total) {
  if (OnUiThread()) {
    Drain();
    const ProgressPair pair{done, total};
    StatusDialogMessage(which, UM_PROGRESS, 0, reinterpret_cast<intptr_t>(&pair));
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the newest pair survives: 10 of 100 followed by 20 of 100 before a drain moves the dialog
  // once, to 20.
  progress_[Index(which)] = Progress{true, done, total};
  QueueDrainLocked();
}

void GuiHost::StatEnableCancel(StatDialog which, int flag) {
  Send([&] { StatusDialogMessage(which, UM_ENABLECANCEL, static_cast<uintptr_t>(flag), 0); });
}

// The dialog works on the caller's own save set, which the blocking Send keeps alive. Status 2 is
// the answer when nobody can be asked, after an end signal or without a main window.
void GuiHost::MediaRequest(Window owner, SaveSet& s) {
  if (EndSignalReceived()) {
    s.status = 2;
    return;
  }
  Send([&] {
    if (MainWindow* main = TheMainWindow()) {
      main->HandleMessage(UM_MEDIAREQUEST, 0, reinterpret_cast<intptr_t>(&s));
    } else {
      s.status = 2;
    }
  });
}

void GuiHost::SendToMain(Window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  Send([&] {
    if (MainWindow* main = TheMainWindow()) main->HandleMessage(message, wparam, lparam);
  });
}

// Returns without waiting or draining, so anything lparam points to must outlive the call until
// the message is handled.
void GuiHost::PostToMain(Window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (MainWindow* main = TheMainWindow()) main->Post(message, wparam, lparam);
}
