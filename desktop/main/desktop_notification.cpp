/*
 * Sends one notice to the desktop's notification service over a private, named session bus
 * connection and waits for the reply. It returns true only when the service answers with a normal
 * reply; no address, no connection, an error or a timeout gives false.
 */
#include "desktop/main/desktop_notification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "platform/session_bus.h"

bool SendDesktopNotification(const ProcedureNotice& notice) {
  const std::string address = SessionBusAddress();
  if (address.empty()) return false;
  const QString name = QStringLiteral("tallybox-notification");
  bool taken = false;
  {
    // The inner scope destroys this handle before disconnectFromBus releases the name.
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), name);
    if (bus.isConnected()) {
      QDBusMessage call = QDBusMessage::createMethodCall(
          QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
          QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
      QVariantMap hints;
      // The urgency hint must be a byte: 2 is critical, 1 normal.
      hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(notice.failure ? 2 : 1));
      hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tallybox"));
      call << QStringLiteral("Tallybox") << uint(0) << QStringLiteral("tallybox")
           << QString::fromStdString(notice.summary) << QString::fromStdString(notice.body) << QStringList()
           << hints << int(-1);
      // Blocks the calling thread for up to five seconds.
      const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
      taken = reply.type() == QDBusMessage::ReplyMessage;
    }
  }
  QDBusConnection::disconnectFromBus(name);
  return taken;
}
