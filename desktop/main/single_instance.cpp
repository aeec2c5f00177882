#include "desktop/main/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalSocket>

#include "platform/system.h"

namespace {

constexpr size_t kSocketNameLimit = sizeof(sockaddr_un::sun_path) - 1;

// Holds an exclusive lock on a file for its lifetime.
class LockFile {
 public:
  explicit LockFile(const QString& path) {
    fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~LockFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      socket->disconnectFromServer();
      emit Activated();
    }
  });
}

QString SingleInstance::SocketName(const QString& settingsFolder, const QString& runtimeDir) {
  const QString inFolder = settingsFolder + QStringLiteral("/TLBX32.socket");
  if (static_cast<size_t>(inFolder.toLocal8Bit().size()) <= kSocketNameLimit) return inFolder;
  if (runtimeDir.isEmpty()) return {};
  const QByteArray hash =
      QCryptographicHash::hash(settingsFolder.toLocal8Bit(), QCryptographicHash::Sha256).toHex();
  const QString inRuntime =
      runtimeDir + QStringLiteral("/tallybox-") + QString::fromLatin1(hash.left(24)) + QStringLiteral(".socket");
  if (static_cast<size_t>(inRuntime.toLocal8Bit().size()) <= kSocketNameLimit) return inRuntime;
  return {};
}

SingleInstance::Outcome SingleInstance::Claim() {
  const QString folder = QString::fromStdString(SettingsFolderHost());
  const QString name = SocketName(folder, qEnvironmentVariable("XDG_RUNTIME_DIR"));
  if (name.isEmpty()) return Outcome::kUnavailable;
  LockFile lock(folder + QStringLiteral("/TLBX32.lock"));
  {
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(2000)) {
      probe.disconnectFromServer();
      return Outcome::kOtherRunning;
    }
  }
  // Nothing answered: whatever socket file is there is left from a crash.
  QLocalServer::removeServer(name);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  return server_.listen(name) ? Outcome::kFirst : Outcome::kUnavailable;
}
