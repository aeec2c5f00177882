#include "desktop/main/qt_translation.h"

#include <QLibraryInfo>
#include <QTranslator>

bool InstallQtTranslation(QCoreApplication& app) {
  // Lives as long as the application: a translator must outlive its use.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}
