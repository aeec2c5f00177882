#include "shell/main_window.h"

#include "shell/run_services.h"

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QString::fromUtf8(kBoxTitle));
}
