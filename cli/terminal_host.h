// The terminal host of the run services: lines to stdout (and the log),
// the progress line and wait notes on stderr when it is a terminal,
// questions at the terminal or answered by flags, media requests as a
// prompt. In batch mode nothing is asked: a stop question is answered
// Yes, other questions as the flags say (No when neither is given), and a
// media request is accepted when the volume is usable in the offered
// folder, else cancelled.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "cli/json_output.h"

#include "cli/progress_line.h"
#include "shell/message_ids.h"
#include "shell/run_services.h"

enum class Answer { kAsk, kYes, kNo };

struct TerminalOptions {
  bool batch = false;            // --batch, or no terminal on stdin
  bool quiet = false;            // --quiet: no progress line, no summary
  bool json = false;             // --json: JSON objects on stdout instead of the lines
  Answer answer = Answer::kAsk;  // --yes / --no
};

class TerminalHost : public RunHost {
 public:
  explicit TerminalHost(const TerminalOptions& options);

  int MessageBox(Window owner, const char* text, const char* title, uint32_t style) override;
  int WaitOn(Window owner, const char* text) override;
  void WaitOff() override;

  void InfoLine(const char* text) override;
  // A line of tlbx's own (UTF-8) among the run's lines on stdout; not
  // written to the log, which holds the engine's lines in the code page.
  void OwnLine(const std::string& utf8);
  void InfoLineUtf8(const char* utf8) override;
  void EntryLinesBegin() override;
  void EntryLinesEnd(const EntryRecord& entry) override;
  void InfoLogOpen() override;
  void InfoLogClose() override;

  void StatOpen(StatDialog which, Window owner) override;
  void StatClose(StatDialog which) override;
  void StatText(StatDialog which, int field, const char* text) override;
  void StatProgress(StatDialog which, int32_t done, int32_t total) override;

  void MediaRequest(Window owner, SaveSet& s) override;

  // A run begins: timing and the progress line start. plannedBytes: see
  // ProgressLine::Start.
  void BeginRun(int64_t plannedBytes = -1);
  // A run ended: the progress line goes, the summary line is written.
  void EndRun();
  // With --json, the summary object of the run that ended so.
  void JsonSummary(const RunOutcome& outcome);

  bool Interactive() const;
  // Whether a run began in this process, and the seconds from the first
  // BeginRun to the last EndRun (or to now while one goes on).
  bool RunBegun() const { return begun_; }
  double RunSeconds() const;

  // Text in the ANSI code page -> the terminal's encoding.
  static std::string ForTerminal(const char* ansi);
  // Host text (UTF-8) -> the terminal's encoding; on a terminal in the code
  // page, what that cannot hold as "\uXXXX".
  static std::string Utf8ForTerminal(const std::string& utf8);
  // Typed text in the terminal's encoding -> the ANSI code page, exactly.
  static bool TerminalTextToAnsi(const std::string& typed, std::string* ansi);
  // Message n ("%s" for a name given in the terminal's encoding) in the
  // terminal's encoding.
  static std::string MessageWithName(MessageId n, const std::string& name);

 private:
  bool AskYesNo(const std::string& question);
  void ShowProgress(bool force);
  void ClearProgress();
  // One line: shown in the terminal's encoding, logged in the code page.
  void WriteLine(const std::string& shown, const char* logged);

  TerminalOptions options_;
  std::unique_ptr<JsonOutput> json_;
  ProgressLine progress_;
  bool running_ = false;
  bool begun_ = false;
  ProgressLine::Clock::time_point firstBegin_{};
  ProgressLine::Clock::time_point lastEnd_{};
  bool progressShown_ = false;
  std::string waitNote_;
  std::string lastBar_;
};

// Ctrl-C raises the AbortRequest flags; the run then asks its stop question.
// SIGTERM and SIGHUP raise them too and answer that question yes: nothing is
// asked any more (a media request is cancelled), every later run of the
// process stops at once, and the process ends with status 1.
void InstallInterruptHandler();
// SIGTERM or SIGHUP came.
bool EndSignalReceived();
