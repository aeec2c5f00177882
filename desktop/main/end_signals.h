// SIGTERM and SIGHUP (a session that ends, a service stopped, a closed
// terminal) end the application as a stop answered yes. The handler raises
// the runs' AbortRequest flags and writes a byte to a pipe; a notifier on
// the UI thread then calls back. From then on EndSignalReceived() is true:
// the GUI host answers the stop question yes and shows nothing more.
#pragma once
#include <QSocketNotifier>
#include <functional>
#include <memory>

bool EndSignalReceived();

class EndSignals {
 public:
  // Installs the handlers; onSignal runs on the UI thread once per signal.
  explicit EndSignals(std::function<void()> onSignal);
  // The default handlers again; a signal received is forgotten.
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> onSignal_;
};
