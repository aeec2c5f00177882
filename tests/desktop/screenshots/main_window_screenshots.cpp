// Screenshots of the main window for the README and the manual: idle with
// a button's hint, busy (commands disabled), its first menu open, the
// HOWTOCOOK choice and the About box. Run under an X server with the xcb
// platform (tools/main_window_screenshots); PNG files go into the folder
// given as the argument.
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "compression/check_code.h"
#include "desktop/common/about_dialog.h"
#include "desktop/common/how_to_cook_dialog.h"
#include "desktop/main/gui_host.h"
#include "desktop/main/main_window.h"
#include "framed_capture.h"
#include "platform/system.h"
#include "shell/message_table.h"
#include <QPainter>

namespace {

QString outDir;

void Save(const QImage& image, const char* name) {
  const QString path = outDir + QLatin1Char('/') + QLatin1String(name);
  image.save(path);
  std::printf("wrote %s\n", qPrintable(path));
}

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Grabs the modal dialog that opens next, then closes it.
void GrabNextModal(const char* name) {
  QTimer::singleShot(300, [name] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      Settle();
      Save(Framed(modal), name);
      QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-DIRECTORY\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  outDir = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(outDir);
  QTemporaryDir home;
  qputenv("TALLYBOX_HOME", home.path().toLocal8Bit());
  PlatformStart();
  LoadMessageTable();
  BuildCheckCodeTable();
  GuiHost host;
  InstallRunHost(&host);
  MainWindow main;
  main.move(40, 40);
  main.show();
  Settle();
  main.HandleMessage(UM_BUTTONHOVER, 203);
  Settle();
  Save(Framed(&main), "main_window.png");

  main.HandleMessage(UM_ENABLECOMMANDS, 0);
  main.UpdateHint(-1);
  Settle();
  Save(Framed(&main), "main_window_busy.png");
  main.HandleMessage(UM_ENABLECOMMANDS, 1);

  // The first popup, drawn under the window's menu bar.
  QMenu* popup = main.Popup(0);
  popup->popup(main.mapToGlobal(QPoint(0, main.menuBar()->height())));
  Settle();
  const QImage window = Framed(&main);
  const QPixmap menu = popup->grab();
  const int menuTop = window.height() - (main.height() - main.menuBar()->height()) - 3;
  QImage combined(std::max(window.width(), menu.width() + 3),
                  std::max(window.height(), menuTop + menu.height() + 2), QImage::Format_RGB32);
  combined.fill(Qt::white);
  {
    QPainter p(&combined);
    p.drawImage(0, 0, window);
    p.drawPixmap(3, menuTop, menu);
  }
  Save(combined, "main_window_menu.png");
  popup->hide();

  GrabNextModal("howtocook.png");
  ShowHowToCook(&main);
  GrabNextModal("about.png");
  ShowAboutBox(&main);
  InstallRunHost(nullptr);
  return 0;
}
