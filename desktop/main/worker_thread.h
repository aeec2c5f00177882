// The one worker of the desktop application: each run's body on a thread
// of its own. A new body starts only after the previous thread has
// returned; when it has not (runs go on briefly after their end message,
// or sit in a box that follows it), the start waits for it without the
// UI thread ever blocking on a thread that may be waiting for the UI.
// When no thread can be started the body runs on the UI thread, where the
// run services act directly. Lives on the UI thread.
#pragma once
#include <QObject>
#include <deque>
#include <functional>
#include <thread>

class WorkerThread : public QObject {
  Q_OBJECT
 public:
  explicit WorkerThread(QObject* parent = nullptr);
  // Processes events until the thread has returned, then joins it.
  ~WorkerThread() override;

  // Runs body on a new thread, now or as soon as the previous one has
  // returned; starts that wait run in the order given.
  void Start(std::function<void()> body);
  // A worker thread exists (running, or returned but not yet joined).
  bool Running() const { return thread_.joinable(); }
  bool StartPending() const { return !pending_.empty(); }
  // Lets events through until no worker thread exists and no start waits.
  void WaitIdle();

 private:
  void Launch(std::function<void()> body);
  void Finished();
  void LaunchNext();

  std::thread thread_;
  std::deque<std::function<void()>> pending_;
};
