#include "cli/terminal_host.h"

#include <langinfo.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/code_page.h"
#include "savesets/media_dialog.h"
#include "savesets/media_dialog_text_view.h"
#include "settings/log_file.h"

namespace {

bool StderrIsTerminal() {
  static const bool terminal = isatty(STDERR_FILENO);
  return terminal;
}

bool StdoutIsTerminal() {
  static const bool terminal = isatty(STDOUT_FILENO);
  return terminal;
}

bool TerminalIsShiftJis() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (strcasecmp(codeset, "SHIFT_JIS") == 0 || strcasecmp(codeset, "CP932") == 0 ||
          strcasecmp(codeset, "SJIS") == 0 || strcasecmp(codeset, "WINDOWS-31J") == 0);
}

bool IsStopQuestion(const char* text) {
  for (int n : {35, 111, 49, 50}) {
    if (strcmp(text, msg(n)) == 0) return true;
  }
  return false;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, strlen(prefix), prefix) == 0;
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

TerminalHost::TerminalHost(const TerminalOptions& options) : options_(options) {}

std::string TerminalHost::ForTerminal(const char* ansi) {
  if (CodePage() == 932 && TerminalIsShiftJis()) return ansi;
  if (CodePage() == 65001) return ansi;
  return AnsiToUtf8Lossy(ansi);
}

bool TerminalHost::Interactive() const {
  return !options_.batch && isatty(STDIN_FILENO);
}

bool TerminalHost::AskYesNo(const std::string& question) {
  ClearProgress();
  for (;;) {
    fprintf(stderr, "%s [y/n] ", question.c_str());
    fflush(stderr);
    std::string reply;
    if (!std::getline(std::cin, reply)) return false;
    if (reply == "y" || reply == "Y" || reply == "yes") return true;
    if (reply == "n" || reply == "N" || reply == "no") return false;
  }
}

int TerminalHost::MessageBox(Window, const char* text, const char* title, uint32_t style) {
  ClearProgress();
  fflush(stdout);  // the lines before a box come before it
  std::string shown = ForTerminal(text);
  // Index-list creation ends with a box, not a line.
  if (strcmp(text, msg(68)) == 0) ++seen2068_;
  if ((style & 0x0F) != MB_YESNO) {
    fprintf(stderr, "%s: %s\n", title, shown.c_str());
    return IDOK;
  }
  bool stop = IsStopQuestion(text);
  if (Interactive() && (stop || options_.answer == Answer::kAsk)) {
    return AskYesNo(shown) ? IDYES : IDNO;
  }
  bool yes = stop ? true : options_.answer == Answer::kYes;
  fprintf(stderr, "%s: %s %s\n", title, shown.c_str(), yes ? "-> yes" : "-> no");
  return yes ? IDYES : IDNO;
}

int TerminalHost::WaitOn(Window, const char* text) {
  if (StderrIsTerminal()) {
    ClearProgress();
    fprintf(stderr, "%s\n", ForTerminal(text).c_str());
  }
  return 0;
}

void TerminalHost::WaitOff() {}

void TerminalHost::InfoOpen(Window) {}
void TerminalHost::InfoClose() {}
void TerminalHost::InfoClear() {}

void TerminalHost::InfoLine(const char* text) {
  ClearProgress();
  std::string line = text;
  if (line == msg(38)) ++seen2038_;
  if (line == msg(36)) ++seen2036_;
  if (line == msg(23)) ++seen2023_;
  if (line == msg(68)) ++seen2068_;
  if (line.find(msg(45)) != std::string::npos && msg(45)[0] != '\0') ++seen2045_;
  // "%s" lines: compare the text before the placeholder.
  std::string finished = msg(93);
  size_t cut = finished.find("%s");
  if (cut != std::string::npos && StartsWith(line, finished.substr(0, cut).c_str()) &&
      line.size() >= finished.size() - 2 &&
      line.compare(line.size() - (finished.size() - cut - 2), std::string::npos,
                   finished.substr(cut + 2)) == 0) {
    ++seen2093_;
  }
  fputs(ForTerminal(text).c_str(), stdout);
  fputc('\n', stdout);
  // Line by line on a terminal; a pipe or file gets them in large writes.
  if (StdoutIsTerminal()) fflush(stdout);
  LogFileWrite(text);
}

void TerminalHost::InfoEnableClose(int) {}
void TerminalHost::InfoLogOpen() { LogFileOpen(); }
void TerminalHost::InfoLogClose() { LogFileClose(); }

void TerminalHost::StatOpen(StatDialog, Window) {}
void TerminalHost::StatClose(StatDialog) { ClearProgress(); }
void TerminalHost::StatText(StatDialog, int, const char*) {}

void TerminalHost::StatProgress(StatDialog, int32_t done, int32_t total) {
  if (!StderrIsTerminal() || total <= 0) return;
  int percent = static_cast<int>(100.0 * (done < 0 ? 0 : done) / total);
  if (percent > 100) percent = 100;
  int bar = percent * 40 / 100;
  fprintf(stderr, "\r[%.*s%*s] %3d%%", bar, "########################################", 40 - bar, "",
          percent);
  fflush(stderr);
  progressShown_ = true;
}

void TerminalHost::StatEnableCancel(StatDialog, int) {}

void TerminalHost::ClearProgress() {
  if (progressShown_) {
    fprintf(stderr, "\r%60s\r", "");
    progressShown_ = false;
  }
}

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
    fprintf(stderr, "%s\n", ForTerminal(dialog.request.c_str()).c_str());
    fprintf(stderr, "[%s] (Enter: continue, another directory, or 'q': cancel) ",
            ForTerminal(dialog.directory.c_str()).c_str());
    fflush(stderr);
    std::string reply;
    if (!std::getline(std::cin, reply) || reply == "q") {
      MediaDialogCancel(dialog, s);
      return;
    }
    if (!reply.empty()) {
      std::string ansi;
      dialog.directory = HostToAnsi(reply, &ansi) ? ansi : Utf8ToAnsiLossy(reply);
    }
    if (MediaDialogContinue(dialog, s) == 1) return;
  }
}

void TerminalHost::SendToMain(Window, uint32_t, uintptr_t, intptr_t) {}
void TerminalHost::PostToMain(Window, uint32_t, uintptr_t, intptr_t) {}

bool TerminalHost::SawLine(int messageNumber) const {
  switch (messageNumber) {
    case 38: return seen2038_ > 0;
    case 36: return seen2036_ > 0;
    case 23: return seen2023_ > 0;
    case 68: return seen2068_ > 0;
    case 45: return seen2045_ > 0;
    case 93: return seen2093_ > 0;
    default: return false;
  }
}

int TerminalHost::LineCount(int messageNumber) const {
  switch (messageNumber) {
    case 45: return seen2045_;
    case 93: return seen2093_;
    case 23: return seen2023_;
    default: return SawLine(messageNumber) ? 1 : 0;
  }
}

void TerminalHost::ForgetLines() {
  seen2038_ = seen2036_ = seen2045_ = seen2093_ = seen2023_ = seen2068_ = 0;
}

namespace {
void OnInterrupt(int) {
  SaveAbortRequest.store(1);
  LoadAbortRequest.store(1);
  VtAbortRequest.store(1);
}
}  // namespace

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}
