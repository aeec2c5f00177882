// The sets of screenshots, one per window area. Each runs on the UI
// thread of the program's QApplication, with TALLYBOX_HOME an empty
// folder, the platform started and the message table loaded; temp is a
// scratch folder of its own for drives and data.
#pragma once
#include <QString>

// main_window.png (idle with a hint), main_window_busy.png,
// main_window_menu.png, howtocook.png, about.png.
void ShootMainWindow(const QString& temp);
// During real runs: savestat.png, mediaset.png, info_window_after_test.png,
// message_box.png, message_box_long.png; then ssref, ptref, fileref,
// loadstat, vtstat and waiton .png.
void ShootRuns(const QString& temp);
// backup.png, backup_recipe.png, procedit.png, proctitle.png, xpath.png,
// xpath_extensions.png, xsize.png.
void ShootBackupDialogs(const QString& temp);
// restore.png, indexlist.png, viewtest.png, environ.png, envdir.png,
// logoption.png.
void ShootRestoreDialogs(const QString& temp);
