// The terminal host of the run services: lines to stdout (and the log),
// a progress bar on stderr when it is a terminal, questions at the
// terminal or answered by flags, media requests as a prompt. In batch mode
// nothing is asked: a stop question is answered Yes, other questions as
// the flags say (No when neither is given), and a media request is
// accepted when the volume is usable in the offered folder, else cancelled.
#pragma once
#include <cstdint>
#include <string>

#include "shell/run_services.h"

enum class Answer { kAsk, kYes, kNo };

struct TerminalOptions {
  bool batch = false;      // --batch, or no terminal on stdin
  Answer answer = Answer::kAsk;  // --yes / --no
};

class TerminalHost : public RunHost {
 public:
  explicit TerminalHost(const TerminalOptions& options);

  int MessageBox(Window owner, const char* text, const char* title, uint32_t style) override;
  int WaitOn(Window owner, const char* text) override;
  void WaitOff() override;

  void InfoOpen(Window owner) override;
  void InfoClose() override;
  void InfoClear() override;
  void InfoLine(const char* text) override;
  void InfoEnableClose(int flag) override;
  void InfoLogOpen() override;
  void InfoLogClose() override;

  void StatOpen(StatDialog which, Window owner) override;
  void StatClose(StatDialog which) override;
  void StatText(StatDialog which, int field, const char* text) override;
  void StatProgress(StatDialog which, int32_t done, int32_t total) override;
  void StatEnableCancel(StatDialog which, int flag) override;

  void MediaRequest(Window owner, SaveSet& s) override;

  void SendToMain(Window owner, uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  void PostToMain(Window owner, uint32_t message, uintptr_t wparam, intptr_t lparam) override;

  // What the run wrote, for the exit status.
  bool SawLine(int messageNumber) const;
  int LineCount(int messageNumber) const;
  void ForgetLines();

  // Text in the ANSI code page -> the terminal's encoding.
  static std::string ForTerminal(const char* ansi);

 private:
  bool Interactive() const;
  bool AskYesNo(const std::string& question);
  void ClearProgress();

  TerminalOptions options_;
  bool progressShown_ = false;
  int seen2038_ = 0;
  int seen2036_ = 0;
  int seen2045_ = 0;
  int seen2093_ = 0;
  int seen2023_ = 0;
  int seen2068_ = 0;
};

// Ctrl-C raises the AbortRequest flags; the run then asks its stop question.
void InstallInterruptHandler();
