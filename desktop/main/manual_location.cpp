#include "desktop/main/manual_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ManualFolder() {
  const QString installed =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../share/doc/tallybox/manual");
  for (const QString& folder : {installed, QStringLiteral(TALLYBOX_SOURCE_MANUAL)}) {
    if (QFileInfo::exists(folder + QStringLiteral("/index.html"))) return QDir::cleanPath(folder);
  }
  return {};
}
