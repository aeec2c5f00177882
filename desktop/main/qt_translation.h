// Qt's own texts (the standard buttons of a system message box, the
// context menu of an edit, Qt's file dialog) in Japanese, as the rest of
// the application: Qt's translation "qtbase_ja" from Qt's translations
// folder (on Debian, the package qt6-translations-l10n).
#pragma once
#include <QCoreApplication>

// Installs the translation on the application; false when it cannot be
// found or read (Qt then speaks English).
bool InstallQtTranslation(QCoreApplication& app);
