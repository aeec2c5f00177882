/*
 * Finds the folder the manual is read from by testing candidates for index.html. ManualFolder
 * passes the running program's directory and two compile-time paths to ManualFolderFor, which
 * tries the installed folder first and the source manual only for a program inside its build tree.
 */
#include "desktop/main/manual_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString InstalledFolderFor(const QString& programDir) {
  return QDir::cleanPath(programDir + QStringLiteral("/../share/doc/tallybox/manual"));
}

bool HoldsManual(const QString& folder) { return QFileInfo::exists(folder + QStringLiteral("/index.html")); }

// True when the folder is the tree or lies below it, after links.
bool Within(const QString& folder, const QString& tree) {
  const QString f = QFileInfo(folder).canonicalFilePath();
  const QString t = QFileInfo(tree).canonicalFilePath();
  // The added slash keeps /b/tree2 from passing as below /b/tree. canonicalFilePath is empty for a
  // path that does not exist, so a missing folder is never within.
  return !f.isEmpty() && !t.isEmpty() && (f == t || f.startsWith(t + QLatin1Char('/')));
}

}  // namespace

QString ManualFolderFor(const QString& programDir, const QString& buildTree, const QString& sourceManual) {
  const QString installed = InstalledFolderFor(programDir);
  if (HoldsManual(installed)) return installed;
  if (!buildTree.isEmpty() && Within(programDir, buildTree) && HoldsManual(sourceManual))
    return QDir::cleanPath(sourceManual);
  return {};
}

QString InstalledManualFolder() { return InstalledFolderFor(QCoreApplication::applicationDirPath()); }

QString ManualFolder() {
  return ManualFolderFor(QCoreApplication::applicationDirPath(), QStringLiteral(TALLYBOX_BUILD_TREE),
                         QStringLiteral(TALLYBOX_SOURCE_MANUAL));
}
