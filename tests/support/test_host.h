// A scripted run host for tests. It records every line, message box,
// status-dialog text and progress call; answers message boxes from a
// queue (then with a default answer); answers media requests by driving
// the MEDIASET dialog's logic as a user would, from a queue of actions;
// and can raise an AbortRequest flag at a chosen call.
//
// Constructing a TestHost installs it; destroying it puts back the host
// that was installed before. Safe to call from a worker thread.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "savesets/save_set.h"
#include "shell/run_services.h"

class TestHost : public RunHost {
 public:
  // The kinds of host call, for counting and for RaiseAbortAt.
  enum class Call {
    kAny, kMessageBox, kWaitOn, kWaitOff, kInfoLine, kStatText, kStatProgress,
    kStatEnableCancel, kMediaRequest, kOther,
  };

  struct Box {
    Window owner;
    std::string text;
    std::string title;
    uint32_t style;
    int answer;
    bool overDisabledDialog;  // shown by the media dialog while it was disabled
  };
  struct StatTextCall {
    StatDialog which;
    int field;
    std::string text;
  };
  struct ProgressCall {
    StatDialog which;
    int32_t done;
    int32_t total;
  };
  struct MainMessage {
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
    bool posted;
  };
  struct MediaCall {
    uint32_t volumeNumber;
    uint32_t purpose;
    std::string requestText;       // static 730 as the dialog set it
    std::string offeredDirectory;  // edit 731 when the dialog opened
    bool shown;                    // false: accepted at once, the user saw nothing
    std::vector<std::string> errorTexts;  // message boxes shown over the dialog
    int beeps;
    uint32_t status;               // the answer left in the SaveSet
    std::string fileName;          // s.fileName when accepted
  };

  TestHost();
  ~TestHost() override;
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  // Yes/No boxes: queued answers first, then the default (IDYES). Any
  // other box is answered IDOK without taking a queued answer.
  void QueueBoxAnswer(int answer);
  void SetDefaultBoxAnswer(int answer);

  // Media requests, one action per step of the user; a request that runs
  // out of actions is cancelled. Type replaces the edit field's text
  // (at most 250 bytes, as the field allows) and presses Continue.
  void TypeDirectory(const std::string& directory);
  void PressContinue();  // Continue with the offered text
  void PressCancel();
  // Media actions not yet used.
  size_t PendingMediaActions() const;

  // Sets the flag of the dialog to 1 right after the callNumber-th call
  // (from 1) of the given kind.
  void RaiseAbortAt(StatDialog which, int callNumber, Call kind = Call::kAny);
  // Called with each information line after it is recorded, on the run's
  // thread (a test changes the world between two entries this way).
  void OnInfoLine(std::function<void(const std::string&)> callback);
  // Called with the text of each message box before it is answered, on
  // the run's thread (the world changes while a question waits).
  void OnBox(std::function<void(const std::string&)> callback);

  // Records (copies, so a worker may still be adding).
  std::vector<std::string> InfoLines() const;
  std::vector<Box> Boxes() const;
  std::vector<std::string> BoxTexts() const;
  std::vector<StatTextCall> StatTexts() const;
  std::vector<ProgressCall> Progress() const;
  std::vector<std::string> WaitTexts() const;
  std::vector<MediaCall> MediaCalls() const;
  std::vector<MainMessage> MainMessages() const;
  // Enable-cancel calls as (dialog, flag).
  std::vector<std::pair<StatDialog, int>> EnableCancelCalls() const;
  int CallCount(Call kind) const;
  // Boxes whose text is the given message (its full number, e.g. 2049).
  int CountBoxes(int messageNumber) const;
  // The last text set in a status-dialog field, "" when never set.
  std::string FieldText(StatDialog which, int field) const;
  void ClearRecords();

  // RunHost.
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

 private:
  struct MediaAction {
    enum Kind { kType, kContinue, kCancel } kind;
    std::string text;
  };
  struct AbortTrigger {
    StatDialog which;
    int callNumber;
    Call kind;
  };
  // Counts the call and raises any flag due; call with mu_ held.
  void Count(Call kind);

  mutable std::mutex mu_;
  RunHost* previous_;
  std::deque<int> boxAnswers_;
  int defaultAnswer_ = IDYES;
  std::deque<MediaAction> mediaActions_;
  std::vector<AbortTrigger> triggers_;
  std::function<void(const std::string&)> onInfoLine_;
  std::function<void(const std::string&)> onBox_;
  int counts_[static_cast<int>(Call::kOther) + 1] = {};

  std::vector<std::string> infoLines_;
  std::vector<Box> boxes_;
  std::vector<StatTextCall> statTexts_;
  std::vector<ProgressCall> progress_;
  std::vector<std::string> waitTexts_;
  std::vector<MediaCall> mediaCalls_;
  std::vector<MainMessage> mainMessages_;
  std::vector<std::pair<StatDialog, int>> enableCancel_;
  // Message boxes shown while a media dialog is open go to its record too.
  std::vector<std::string>* openDialogErrors_ = nullptr;
  Window openDialog_ = nullptr;
  const bool* openDialogEnabled_ = nullptr;
};
