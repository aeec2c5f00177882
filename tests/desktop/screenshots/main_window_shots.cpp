// The main window set: idle with a button's hint, busy (commands
// disabled), its first menu open, the HOWTOCOOK choice and the About box.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <algorithm>

#include "capture.h"
#include "desktop/common/about_dialog.h"
#include "desktop/common/how_to_cook_dialog.h"
#include "desktop/main/gui_host.h"
#include "desktop/main/main_window.h"
#include "shell/run_services.h"
#include "shots.h"

void ShootMainWindow(const QString&) {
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

  ShootNextModal("howtocook.png");
  ShowHowToCook(&main);
  ShootNextModal("about.png");
  ShowAboutBox(&main);
  InstallRunHost(nullptr);
}
