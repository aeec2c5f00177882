#include "cli/terminal_host.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "cli/arguments.h"
#include "cli/translation.h"
#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/path.h"
#include "platform/typed_text.h"
#include "platform/types.h"
#include "savesets/media_dialog.h"
#include "savesets/media_dialog_text_view.h"
#include "settings/log_file.h"
#include "shell/message_ids.h"
#include "shell/stop_question.h"

namespace {

bool StderrIsTerminal() {
  static const bool terminal = isatty(STDERR_FILENO);
  return terminal;
}

bool StdoutIsTerminal() {
  static const bool terminal = isatty(STDOUT_FILENO);
  return terminal;
}

// stdout and stderr are one and the same terminal.
bool SameTerminal() {
  static const bool same = [] {
    struct stat out, err;
    return StdoutIsTerminal() && StderrIsTerminal() && fstat(STDOUT_FILENO, &out) == 0 &&
           fstat(STDERR_FILENO, &err) == 0 && out.st_rdev == err.st_rdev;
  }();
  return same;
}

bool TerminalIsShiftJis() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (strcasecmp(codeset, "SHIFT_JIS") == 0 || strcasecmp(codeset, "CP932") == 0 ||
          strcasecmp(codeset, "SJIS") == 0 || strcasecmp(codeset, "WINDOWS-31J") == 0);
}

// On a terminal, control characters (C0 and DEL) are shown as ^X, the
// notation of cat -v, so that a stored name cannot move the cursor,
// retitle the window or forge a line. keepLineFeeds: a message box keeps
// the line breaks of its own text. Neither code page has a trail byte
// below 0x40, so no character is cut.
std::string ControlsShown(const std::string& text, bool keepLineFeeds) {
  std::string shown;
  shown.reserve(text.size());
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && !(keepLineFeeds && c == '\n')) || c == 0x7F) {
      shown += '^';
      shown += c == 0x7F ? '?' : static_cast<char>(c + 0x40);
    } else {
      shown += ch;
    }
  }
  return shown;
}

// The media dialog as a prompt: the request and the offered directory are
// printed; the user types another directory or presses Enter.
class TerminalMediaDialog : public MediaDialogTextView {
 public:
  Window Handle() override { return nullptr; }
  void Beep() override {
    if (StderrIsTerminal()) fputc('\a', stderr);
  }
};

}  // namespace

TerminalHost::TerminalHost(const TerminalOptions& options) : options_(options) {
  if (options_.json) json_ = std::make_unique<JsonOutput>(stdout);
}

void TerminalHost::EntryLinesBegin() {
  if (json_) json_->EntryLinesBegin();
}

void TerminalHost::EntryLinesEnd(const EntryRecord& entry) {
  if (json_) json_->EntryLinesEnd(entry);
}

void TerminalHost::JsonSummary(const RunOutcome& outcome) {
  if (json_) json_->Summary(outcome);
}

std::string TerminalHost::ForTerminal(const char* ansi) {
  if (CodePage() == 932 && TerminalIsShiftJis()) return ansi;
  if (CodePage() == 65001) return ansi;
  return AnsiToUtf8Lossy(ansi);
}

std::string TerminalHost::Utf8ForTerminal(const std::string& utf8) {
  if (CodePage() == 932 && TerminalIsShiftJis()) return Utf8ToAnsiEscaped(utf8);
  return Utf8Valid(utf8);
}

std::string TerminalHost::MessageWithName(MessageId n, const std::string& name) {
  char line[2048];
  std::snprintf(line, sizeof line, ForTerminal(msg(n)).c_str(), name.c_str());
  return line;
}

bool TerminalHost::TerminalTextToAnsi(const std::string& typed, std::string* ansi) {
  if (CodePage() == 932 && TerminalIsShiftJis()) {
    // Typed in the code page itself: valid bytes pass as they are.
    std::string host;
    if (!AnsiToHost(typed, &host)) return false;
    *ansi = typed;
    return true;
  }
  return TypedTextToAnsi(typed, ansi);
}

bool TerminalHost::Interactive() const {
  return !options_.batch && isatty(STDIN_FILENO);
}

namespace {

// A line typed at the terminal; false at its end, or once TERM or HUP came
// (the wait is cut short: a signal before the read began is seen too).
bool ReadReply(std::string* reply) {
  while (std::cin.rdbuf()->in_avail() <= 0) {
    if (EndSignalReceived()) return false;
    struct pollfd p {STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 200) > 0) break;
  }
  return !EndSignalReceived() && static_cast<bool>(std::getline(std::cin, *reply));
}

}  // namespace

bool TerminalHost::AskYesNo(const std::string& question) {
  ClearProgress();
  for (;;) {
    fprintf(stderr, "%s [y/n] ", question.c_str());
    fflush(stderr);
    std::string reply;
    if (!ReadReply(&reply)) return false;
    if (reply == "y" || reply == "Y" || reply == "yes") return true;
    if (reply == "n" || reply == "N" || reply == "no") return false;
  }
}

int TerminalHost::MessageBox(Window, const char* text, const char* title, uint32_t style) {
  ClearProgress();
  fflush(stdout);  // the lines before a box come before it
  std::string shown = ForTerminal(text);
  if (StderrIsTerminal()) shown = ControlsShown(shown, true);
  if ((style & 0x0F) != MB_YESNO) {
    fprintf(stderr, "%s: %s\n", title, shown.c_str());
    return IDOK;
  }
  bool stop = IsStopQuestionText(text);
  // Once TERM or HUP came nobody is asked: the stop is answered yes.
  if (Interactive() && !EndSignalReceived() && (stop || options_.answer == Answer::kAsk)) {
    const bool yes = AskYesNo(shown);
    if (stop && EndSignalReceived()) return IDYES;
    return yes ? IDYES : IDNO;
  }
  bool yes = stop ? true : options_.answer == Answer::kYes;
  fprintf(stderr, "%s: %s %s\n", title, shown.c_str(), yes ? Tr("-> yes") : Tr("-> no"));
  return yes ? IDYES : IDNO;
}

// A wait note stands on the progress line until the next redraw or
// WaitOff; it is never a line of the run's output.
int TerminalHost::WaitOn(Window, const char* text) {
  if (StderrIsTerminal() && !options_.quiet) {
    waitNote_ = ForTerminal(text);
    ShowProgress(true);
  }
  return 0;
}

void TerminalHost::WaitOff() {
  if (waitNote_.empty()) return;
  waitNote_.clear();
  ClearProgress();
}

void TerminalHost::WriteLine(const std::string& shown, const char* logged) {
  if (progressShown_ && SameTerminal()) {
    // The line takes the bar's place on the screen and the bar, as it
    // was, comes back below it: two writes, nothing worked out again.
    fputs("\r\033[K", stdout);
    fputs(ControlsShown(shown, false).c_str(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
    fprintf(stderr, "%s", lastBar_.c_str());
    fflush(stderr);
    LogFileWrite(logged);
    return;
  }
  ClearProgress();
  fputs((StdoutIsTerminal() ? ControlsShown(shown, false) : shown).c_str(), stdout);
  fputc('\n', stdout);
  // Line by line on a terminal; a pipe or file gets them in large writes.
  if (StdoutIsTerminal()) fflush(stdout);
  LogFileWrite(logged);
}

void TerminalHost::InfoLine(const char* text) {
  if (json_) {
    ClearProgress();
    json_->Line(text);
    LogFileWrite(text);
    return;
  }
  WriteLine(ForTerminal(text), text);
}

void TerminalHost::InfoLineUtf8(const char* utf8) {
  const std::string logged = Utf8ToAnsiEscaped(utf8);
  if (json_) {
    ClearProgress();
    json_->LineUtf8(utf8, logged.c_str());
    LogFileWrite(logged.c_str());
    return;
  }
  WriteLine(Utf8ForTerminal(utf8), logged.c_str());
}

void TerminalHost::OwnLine(const std::string& utf8) {
  ClearProgress();
  if (json_) {
    json_->OwnLine(utf8);
    return;
  }
  fputs((StdoutIsTerminal() ? ControlsShown(utf8, false) : utf8).c_str(), stdout);
  fputc('\n', stdout);
  if (StdoutIsTerminal()) fflush(stdout);
}

void TerminalHost::InfoLogOpen() { LogFileOpen(); }
void TerminalHost::InfoLogClose() { LogFileClose(); }

// Opening a status dialog lowers its AbortRequest flag: after TERM or HUP
// it goes up again, so the run stops at its first check.
void TerminalHost::StatOpen(StatDialog which, Window) {
  if (!EndSignalReceived()) return;
  switch (which) {
    case StatDialog::kSave: SaveAbortRequest.store(1); break;
    case StatDialog::kLoad: LoadAbortRequest.store(1); break;
    case StatDialog::kVt: VtAbortRequest.store(1); break;
  }
}

void TerminalHost::StatClose(StatDialog) { ClearProgress(); }

void TerminalHost::StatText(StatDialog, int, const char*) { ShowProgress(false); }

void TerminalHost::StatProgress(StatDialog, int32_t done, int32_t total) {
  progress_.EntryFraction(done, total);
  ShowProgress(false);
}

void TerminalHost::BeginRun(int64_t plannedBytes) {
  progress_.Start(plannedBytes);
  running_ = true;
  if (!begun_) firstBegin_ = ProgressLine::Clock::now();
  begun_ = true;
}

double TerminalHost::RunSeconds() const {
  const auto end = running_ ? ProgressLine::Clock::now() : lastEnd_;
  return begun_ ? std::chrono::duration<double>(end - firstBegin_).count() : 0;
}

void TerminalHost::EndRun() {
  if (!running_) return;
  running_ = false;
  lastEnd_ = ProgressLine::Clock::now();
  ClearProgress();
  fflush(stdout);
  // With --json the summary object says it all, on stdout.
  if (!options_.quiet && !json_) fprintf(stderr, "tlbx: %s\n", progress_.Summary(ProgressLine::Clock::now()).c_str());
}

void TerminalHost::ShowProgress(bool force) {
  if (options_.quiet || !StderrIsTerminal()) return;
  std::string text;
  const auto now = ProgressLine::Clock::now();
  if (force) {
    text = running_ ? progress_.Text(now) : "";
  } else {
    if (!running_) return;
    text = progress_.Due(now);
    if (text.empty()) return;
  }
  if (!waitNote_.empty()) text = text.empty() ? waitNote_ : text + "  " + waitNote_;
  // A line wider than the terminal would wrap, and "\r" could not take
  // all of it back.
  struct winsize size {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) text = FitColumns(text, size.ws_col - 1);
  // Lines on a terminal stdout must not be cut by a half-drawn bar.
  if (StdoutIsTerminal()) fflush(stdout);
  fprintf(stderr, "\r\033[K%s", text.c_str());
  fflush(stderr);
  lastBar_ = text;
  progressShown_ = true;
}

void TerminalHost::ClearProgress() {
  if (progressShown_) {
    fputs("\r\033[K", stderr);
    progressShown_ = false;
  }
}

namespace {

// The drive folder of a Windows path that should hold a medium and does
// not: a removable drive whose folder is no mount point. "" otherwise.
std::string UnmountedFolder(const char* path) {
  if (path[0] == '\0' || path[1] != ':') return "";
  const Drive* d = FindDrive(path[0]);
  if (d == nullptr) return "";
  char root[4] = {path[0], ':', '\\', '\0'};
  if (GetDriveType(root) != DRIVE_REMOVABLE || DriveReady(root)) return "";
  return d->hostDir;
}

// A reply typed at the media prompt: a drive path as it is, a host path
// mapped through the drive table. False when it maps to no drive.
bool MediaReply(const std::string& reply, std::string* directory) {
  std::string ansi;
  if (!TerminalHost::TerminalTextToAnsi(reply, &ansi)) return false;
  if (ansi.size() >= 2 && ansi[1] == ':') {
    *directory = ansi;
    return true;
  }
  char windows[kMaxPath];
  if (!FromHostPath(AbsoluteHostPath(reply), windows, kMaxPath)) return false;
  *directory = windows;
  return true;
}

}  // namespace

void TerminalHost::MediaRequest(Window, SaveSet& s) {
  ClearProgress();
  TerminalMediaDialog dialog;
  if (MediaDialogInit(dialog, s) == 1) return;
  if (!Interactive()) {
    // Batch: the offered folder is accepted when the volume is usable there.
    if (MediaDialogContinue(dialog, s) != 1) MediaDialogCancel(dialog, s);
    return;
  }
  for (;;) {
    if (EndSignalReceived()) {
      MediaDialogCancel(dialog, s);
      return;
    }
    fprintf(stderr, "%s\n", ForTerminal(dialog.request.c_str()).c_str());
    const std::string unmounted = UnmountedFolder(dialog.directory.c_str());
    if (!unmounted.empty()) {
      fprintf(stderr, "%s\n", MessageWithName(kMsgNotMounted, unmounted).c_str());
    }
    fprintf(stderr, Tr("[%s] (Enter: continue; or a folder, /host/path or X:\\path; 'q': cancel) "),
            ControlsShown(ForTerminal(dialog.directory.c_str()), false).c_str());
    fflush(stderr);
    std::string reply;
    if (!ReadReply(&reply) || reply == "q") {
      MediaDialogCancel(dialog, s);
      return;
    }
    if (!reply.empty()) {
      std::string directory;
      if (!MediaReply(reply, &directory)) {
        fprintf(stderr, "tlbx: %s\n", TrFormat("no drive of the drive table holds %s", reply.c_str()).c_str());
        continue;
      }
      if (directory.size() > static_cast<size_t>(kMediaDirectoryLimit)) {
        fprintf(stderr, "tlbx: %s\n", TrFormat("at most %d bytes: %s", kMediaDirectoryLimit, reply.c_str()).c_str());
        continue;
      }
      dialog.directory = directory;
    }
    if (MediaDialogContinue(dialog, s) == 1) return;
  }
}

namespace {
// SIGTERM or SIGHUP, once one came (0: none); written by the handler.
std::atomic<int> endSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void RaiseAbortRequests() {
  SaveAbortRequest.store(1);
  LoadAbortRequest.store(1);
  VtAbortRequest.store(1);
}

void OnInterrupt(int) { RaiseAbortRequests(); }

void OnEndSignal(int signal) {
  endSignal.store(signal);
  RaiseAbortRequests();
}
}  // namespace

bool EndSignalReceived() { return endSignal.load() != 0; }

void InstallInterruptHandler() {
  // Without SA_RESTART: a prompt waiting for a reply returns at once.
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = OnEndSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}
