// One desktop application per user and settings folder. The first start
// listens on a local socket in the settings folder (the stand-in for the
// window class "TLBX32"); a later start connects to it, which brings the
// first one to the front, and passes nothing else. A socket left behind
// by a crash is removed (nothing answers on it); the check and the
// listening happen under a lock file, so two starts at once cannot both
// become the first. A settings path too long for a socket name takes a
// name in $XDG_RUNTIME_DIR derived from the settings folder.
#pragma once
#include <QLocalServer>
#include <QObject>
#include <QString>

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Outcome {
    kFirst,         // listening: later starts find this one
    kOtherRunning,  // another instance answered and was asked to come to the front
    kUnavailable,   // no socket name or no listening possible; the start goes on alone
  };

  explicit SingleInstance(QObject* parent = nullptr);
  Outcome Claim();
  // The socket's path for the settings folder, or empty when none fits.
  static QString SocketName(const QString& settingsFolder, const QString& runtimeDir);

 signals:
  // A later start asked this instance to come to the front.
  void Activated();

 private:
  QLocalServer server_;
};
