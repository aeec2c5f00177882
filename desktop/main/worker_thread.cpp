#include "desktop/main/worker_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <system_error>

WorkerThread::WorkerThread(QObject* parent) : QObject(parent) {}

WorkerThread::~WorkerThread() { WaitIdle(); }

void WorkerThread::Start(std::function<void()> body) {
  if (thread_.joinable() || !pending_.empty()) {
    pending_.push_back(std::move(body));
    return;
  }
  Launch(std::move(body));
}

void WorkerThread::Launch(std::function<void()> body) {
  try {
    thread_ = std::thread([this, body] {
      body();
      // Posted: the join happens on the UI thread once the body is done.
      QMetaObject::invokeMethod(this, &WorkerThread::Finished, Qt::QueuedConnection);
    });
  } catch (const std::system_error&) {
    // No thread to be had: the run goes on here, where every service acts
    // at once, so it still ends with its end message and the commands come
    // back; the window only does not repaint meanwhile.
    body();
    LaunchNext();
  }
}

void WorkerThread::LaunchNext() {
  if (pending_.empty()) return;
  std::function<void()> next = std::move(pending_.front());
  pending_.pop_front();
  Launch(std::move(next));
}

void WorkerThread::Finished() {
  thread_.join();
  LaunchNext();
}

void WorkerThread::WaitIdle() {
  while (thread_.joinable() || !pending_.empty()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}
