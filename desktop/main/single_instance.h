// One desktop application per user and settings folder. The first start
// listens on a local socket (the stand-in for the window class "TLBX32");
// a later start connects to it, which brings the first one to the front,
// and passes nothing else. A socket left behind by a crash is removed
// (nothing answers on it); the check and the listening happen under a
// lock file beside the socket, so two starts at once cannot both become
// the first.
//
// The socket is TLBX32.socket in the settings folder. Where it (or the
// TLBX32.lock beside it) cannot be made there (a folder that cannot be
// written, a path too long for a socket name), it takes a name derived
// from the settings folder in $XDG_RUNTIME_DIR, or without one in a folder
// of this user's own under the machine's lock folder
// (/run/lock/tallybox-<uid>, under /tmp where /run/lock is missing),
// created 0700 and used only while it is a directory of this user's with
// that mode. Every start tries the places in the same order, so two
// starts for one folder meet in the same place.
#pragma once
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <vector>

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Outcome {
    kFirst,         // listening: later starts find this one
    kOtherRunning,  // another instance answered and was asked to come to the front
    kUnavailable,   // no socket name or no listening possible; the start goes on alone
  };

  // One place to meet: the socket's path and the lock file's beside it.
  struct Place {
    QString socket;
    QString lock;
    bool inUserFolder = false;  // the folder must be made and checked first
  };

  explicit SingleInstance(QObject* parent = nullptr);
  Outcome Claim();
  // Where the socket for the settings folder is tried, in order; names too
  // long for a socket are left out.
  static std::vector<Place> Places(const QString& settingsFolder, const QString& runtimeDir,
                                   const QString& userFolder);
  // This user's folder under the lock folder (not made).
  static QString UserFolderPath();
  // Makes the folder 0700 when missing; true when it is a directory (not
  // a link) of this user's with mode 0700.
  static bool MakeUserFolder(const QString& folder);
  // The socket this instance listens on (empty unless kFirst).
  QString ListeningOn() const { return server_.fullServerName(); }

 signals:
  // A later start asked this instance to come to the front.
  void Activated();

 private:
  QLocalServer server_;
};
