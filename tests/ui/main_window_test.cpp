/*
 * Checks that a newly constructed, never shown main window already bears kBoxTitle.
 */
#include <QtTest>

#include "shell/main_window.h"
#include "shell/run_services.h"

class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void titleIsTheProductLine() {
    MainWindow w;
    QCOMPARE(w.windowTitle(), QString::fromUtf8(kBoxTitle));
  }
};

// Supplies main(), creating the application object before any window.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
