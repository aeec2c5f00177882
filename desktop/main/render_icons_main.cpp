// Build tool: writes the application icon TLBXICON as PNG files into
// OUT/hicolor/NxN/apps/tallybox.png, for the desktop's icon theme.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "desktop/common/icons.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-DIRECTORY\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    if (!QDir().mkpath(dir) || !IconImage(IconId::kTlbxIcon, size).save(dir + QStringLiteral("/tallybox.png"))) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(dir));
      return 1;
    }
  }
  return 0;
}
