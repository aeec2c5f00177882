/*
 * Runs one body at a time on a thread of its own, with at most one more waiting; the queued
 * Finished call joins the thread, emits Returned and then launches the waiting body.
 */
#include "shell/ui/worker_thread.h"

#include <QCoreApplication>
#include <QEventLoop>

WorkerThread::WorkerThread(QObject* parent) : QObject(parent) {}

WorkerThread::~WorkerThread() {
  pending_ = nullptr;
  WaitIdle();
}

void WorkerThread::Start(std::function<void()> body) {
  if (thread_.joinable()) {
    // A body already waiting is replaced: with A running, Start(B) and then Start(C) run C after
    // A.
    pending_ = std::move(body);
    return;
  }
  Launch(std::move(body));
}

void WorkerThread::Launch(std::function<void()> body) {
  thread_ = std::thread([this, body = std::move(body)] {
    body();
    // Posted: the join happens on the UI thread once the body is done.
    QMetaObject::invokeMethod(this, &WorkerThread::Finished, Qt::QueuedConnection);
  });
}

void WorkerThread::Finished() {
  thread_.join();
  emit Returned();
  if (pending_) {
    std::function<void()> next = std::move(pending_);
    pending_ = nullptr;
    Launch(std::move(next));
  }
}

void WorkerThread::WaitIdle() {
  while (thread_.joinable() || pending_) {
    // Finished arrives as a queued event, so a wait that did not process events here would never
    // end.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
}
