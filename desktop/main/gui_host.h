// The run services of the desktop application. Every service first asks
// which thread it is on: on the UI thread it acts at once; from a worker
// it is a blocking queued call (the worker waits, as SendMessage makes it
// wait), except for what the run only reports:
// - lines: written to the log on the worker, their text queued;
// - field texts: the latest text of each field kept (copied at once);
// - progress: the latest pair of each dialog kept;
// and one posted drain shows all that is pending. Every blocking call and
// every direct call drains first, so a line still appears before the box
// that follows it. InfoEnableClose and PostToMain stay posts. The
// windows' own messages are delivered through desktop/main/window_messages.h.
#pragma once
#include <QObject>
#include <QTimer>
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "shell/run_services.h"

class GuiHost : public QObject, public RunHost {
  Q_OBJECT
 public:
  // Made on the UI thread; that thread is the UI thread from then on.
  explicit GuiHost(QObject* parent = nullptr);

  int MessageBox(Window owner, const char* text, const char* title, uint32_t style) override;
  int WaitOn(Window owner, const char* text) override;
  void WaitOff() override;

  void InfoOpen(Window owner) override;
  void InfoClose() override;
  void InfoClear() override;
  void InfoLine(const char* text) override;
  void InfoLineUtf8(const char* utf8) override;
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

  // Shows what the workers queued. UI thread only.
  void Drain();
  // Posted drains so far (for the benchmark's report).
  uint64_t DrainsPosted() const;
  // Blocking calls made from workers so far.
  uint64_t BlockingCalls() const;

 private:
  bool OnUiThread() const;
  // Runs f on the UI thread after a drain: at once there, else blocking.
  template <class F>
  void Send(F&& f);
  void QueueDrainLocked();

  struct Progress {
    bool pending = false;
    int32_t done = 0;
    int32_t total = 0;
  };

  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::map<std::pair<int, int>, std::string> fields_;  // {dialog, field} -> text
  std::array<Progress, 3> progress_{};
  bool drainPosted_ = false;
  uint64_t drainsPosted_ = 0;
  std::atomic<uint64_t> blockingCalls_{0};
  static constexpr int kDrainDelayMs = 10;
  QTimer drainTimer_;
  // The log file is written by workers and opened and closed on the UI thread.
  std::mutex logMutex_;
};
