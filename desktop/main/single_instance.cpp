/*
 * Decides whether this process is the first one for its settings folder, with a listening local
 * socket as the sign of life and a lock file to serialise the check. Claim walks the candidate
 * places in order, and at each one locks, probes, then listens. The first place that answers or
 * can be listened on settles the outcome; one that fails is passed over. The first instance keeps
 * listening, and a later one's probe makes it emit Activated.
 */
#include "desktop/main/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalSocket>

#include "platform/system.h"

namespace {

// One byte is kept for the terminating null. The limit counts encoded bytes, not characters, so a
// path with non-ASCII letters reaches it sooner.
constexpr size_t kSocketNameLimit = sizeof(sockaddr_un::sun_path) - 1;

bool FitsSocketName(const QString& path) { return static_cast<size_t>(path.toLocal8Bit().size()) <= kSocketNameLimit; }

// Holds an exclusive lock on a file for its lifetime.
class LockFile {
 public:
  explicit LockFile(const QString& path) {
    // O_CLOEXEC keeps the descriptor, and with it the lock, from passing to a program started
    // later; O_NOFOLLOW refuses a link in the file's place.
    fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Blocks until another holder lets go; a failure leaves the object not held.
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~LockFile() {
    // Closing releases the lock, while the file stays so that later processes lock the same one.
    if (fd_ >= 0) ::close(fd_);
  }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    // One signal may stand for several waiting connections. No data is read, as connecting is
    // itself the message.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      socket->disconnectFromServer();
      emit Activated();
    }
  });
}

std::vector<SingleInstance::Place> SingleInstance::Places(const QString& settingsFolder, const QString& runtimeDir,
                                                          const QString& userFolder) {
  std::vector<Place> places;
  const QString inFolder = settingsFolder + QStringLiteral("/TLBX32.socket");
  if (FitsSocketName(inFolder)) places.push_back({inFolder, settingsFolder + QStringLiteral("/TLBX32.lock"), false});
  // Hashing gives each settings folder its own name of fixed length, 24 hex digits, however long
  // its path is.
  const QString hash = QString::fromLatin1(
      QCryptographicHash::hash(settingsFolder.toLocal8Bit(), QCryptographicHash::Sha256).toHex().left(24));
  const QString stem = QStringLiteral("/tallybox-") + hash;
  if (!runtimeDir.isEmpty() && FitsSocketName(runtimeDir + stem + QStringLiteral(".socket"))) {
    places.push_back({runtimeDir + stem + QStringLiteral(".socket"), runtimeDir + stem + QStringLiteral(".lock"), false});
  }
  if (!userFolder.isEmpty() && FitsSocketName(userFolder + stem + QStringLiteral(".socket"))) {
    places.push_back({userFolder + stem + QStringLiteral(".socket"), userFolder + stem + QStringLiteral(".lock"), true});
  }
  return places;
}

QString SingleInstance::UserFolderPath() {
  struct stat st;
  const QString base = ::lstat("/run/lock", &st) == 0 && S_ISDIR(st.st_mode) ? QStringLiteral("/run/lock")
                                                                            : QStringLiteral("/tmp");
  return base + QStringLiteral("/tallybox-") + QString::number(::geteuid());
}

bool SingleInstance::MakeUserFolder(const QString& folder) {
  const QByteArray path = folder.toLocal8Bit();
  // An existing folder is no failure yet; the checks below decide whether it may be used.
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
  // Someone else's folder, a link or a folder others may write could let
  // another user answer in this user's place.
  struct stat st;
  // lstat does not follow a link, so a link fails the directory test. The mode must be exactly
  // 0700: 0755 is refused.
  return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 07777) == 0700;
}

SingleInstance::Outcome SingleInstance::Claim() {
  const QString folder = QString::fromStdString(SettingsFolderHost());
  for (const Place& place : Places(folder, qEnvironmentVariable("XDG_RUNTIME_DIR"), UserFolderPath())) {
    if (place.inUserFolder && !MakeUserFolder(UserFolderPath())) continue;
    // Held through probe, removal and listen, so two processes starting together cannot both find
    // nobody and remove each other's socket.
    LockFile lock(place.lock);
    if (!lock.Held()) continue;
    {
      QLocalSocket probe;
      probe.connectToServer(place.socket);
      if (probe.waitForConnected(2000)) {
        probe.disconnectFromServer();
        return Outcome::kOtherRunning;
      }
    }
    // Nothing answered: whatever socket file is there is left from a crash.
    QLocalServer::removeServer(place.socket);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (server_.listen(place.socket)) return Outcome::kFirst;
  }
  return Outcome::kUnavailable;
}
