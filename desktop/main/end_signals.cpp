/*
 * Turns SIGTERM and SIGHUP into stored flags and a callback on the UI thread. The handler raises
 * the three abort requests and writes one byte to a pipe. The notifier watching the pipe's read
 * end then empties it and runs onSignal_ from the event loop, where ordinary code is allowed
 * again.
 */
#include "desktop/main/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "shell/run_services.h"

namespace {

// Written by the handler, read by the UI and the run threads.
std::atomic<int> endSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
int wakeUp[2] = {-1, -1};

void OnEndSignal(int signal) {
  endSignal.store(signal);
  SaveAbortRequest.store(1);
  LoadAbortRequest.store(1);
  VtAbortRequest.store(1);
  const char byte = 1;
  // The interrupted code may be about to read errno, which write can change.
  const int saved = errno;
  if (wakeUp[1] >= 0 && write(wakeUp[1], &byte, 1) < 0) {
    // The pipe is full: a wake-up is already pending.
  }
  errno = saved;
}

void SetHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

}  // namespace

bool EndSignalReceived() { return endSignal.load() != 0; }

EndSignals::EndSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
  // Non-blocking at both ends: a full pipe cannot hang the handler, and the read loop ends once
  // the pipe is empty.
  if (pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakeUp[0] = wakeUp[1] = -1;
  } else {
    notifier_ = std::make_unique<QSocketNotifier>(wakeUp[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
      char bytes[16];
      while (read(wakeUp[0], bytes, sizeof bytes) > 0) {
      }
      if (onSignal_) onSignal_();
    });
  }
  SetHandler(OnEndSignal);
}

EndSignals::~EndSignals() {
  SetHandler(SIG_DFL);
  notifier_.reset();
  for (int& fd : wakeUp) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  endSignal.store(0);
}
