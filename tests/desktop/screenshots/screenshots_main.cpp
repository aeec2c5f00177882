// Screenshots of the desktop application's windows for the README and the
// manual, filled as a user would fill them. Run under an X server with the
// xcb platform (tools/screenshots runs it under Xvfb):
//   desktop_screenshots SET OUTPUT-FOLDER
// SET is main_window, runs, backup or restore (shots.h says which
// pictures each makes); one set per run, so that none sees the state
// another left behind.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "capture.h"
#include "compression/check_code.h"
#include "platform/system.h"
#include "shell/message_table.h"
#include "shots.h"

int main(int argc, char** argv) {
  struct Set {
    const char* name;
    void (*shoot)(const QString&);
  };
  const Set sets[] = {{"main_window", ShootMainWindow},
                      {"runs", ShootRuns},
                      {"backup", ShootBackupDialogs},
                      {"restore", ShootRestoreDialogs}};
  const Set* chosen = nullptr;
  for (const Set& s : sets) {
    if (argc == 3 && std::strcmp(argv[1], s.name) == 0) chosen = &s;
  }
  if (chosen == nullptr) {
    std::fprintf(stderr, "usage: %s main_window|runs|backup|restore OUTPUT-FOLDER\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  ScreenshotFolder = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(ScreenshotFolder);
  QTemporaryDir temp;
  qputenv("TALLYBOX_HOME", (temp.path() + "/home").toUtf8());
  QDir(temp.path()).mkpath("home");
  PlatformStart();
  LoadMessageTable();
  BuildCheckCodeTable();
  chosen->shoot(temp.path());
  return 0;
}
