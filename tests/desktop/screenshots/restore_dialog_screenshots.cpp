// Screenshots of RESTORE, INDEXLIST, VIEWTEST and the settings dialogs
// ENVIRON, ENVDIR and LOGOPTION, filled as a user would fill them, for the
// manual. Run under an X server with the xcb platform
// (tools/restore_dialog_screenshots); writes PNG files into the folder
// given as its argument.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>

#include "desktop/common/control_id.h"
#include "desktop/inspect/view_test_dialog.h"
#include "desktop/restore/index_list_dialog.h"
#include "desktop/restore/restore_dialog.h"
#include "desktop/settings/envdir_dialog.h"
#include "desktop/settings/environ_dialog.h"
#include "desktop/settings/logoption_dialog.h"
#include "framed_capture.h"
#include "inspect/index_list.h"
#include "inspect/view_test_job.h"
#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/system.h"
#include "settings/settings.h"
#include "shell/message_ids.h"
#include "shell/message_table.h"

namespace {

QString outDir;

// When the next modal dialog is up: prepare it, save its picture, close it.
void ShootNext(const char* name, std::function<void(QWidget*)> prepare = {}) {
  // Allocated on the heap because it must outlive this call; it deletes itself after the picture.
  // The name is kept as a bare pointer, so it has to be a string literal or live as long.
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, name, prepare] {
    QWidget* modal = QApplication::activeModalWidget();
    // The dialog may not be up at the first tick, so the timer simply tries again 20 ms later.
    if (!modal || !modal->isVisible()) return;
    // Stopped before the events are processed below, where another tick would take the picture a
    // second time.
    timer->stop();
    timer->deleteLater();
    if (prepare) prepare(modal);
    QApplication::processEvents();
    const QString path = outDir + "/" + name;
    Framed(modal).save(path);
    std::printf("wrote %s\n", qPrintable(path));
    // Ends the dialog and lets the blocked call in main() return. The cast assumes that the active
    // modal widget is a QDialog.
    static_cast<QDialog*>(modal)->reject();
  });
  timer->start();
}

std::string Ansi(const char* utf8) { return Utf8ToAnsiLossy(utf8); }

void AddEntry(const char* name, uint32_t size, uint32_t selected) {
  FileInfo info{};
  info.size = size;
  info.attributes = 0x20;
  // A Windows file time: Unix seconds plus the 11644473600 seconds from 1601 to 1970, in units of
  // 100 ns. Here that is 13410673600 * 10000000.
  info.lastWriteTime = (1766200000ull + 11644473600ull) * 10000000ull;
  // The entry is marked after it has been appended, through the pointer that the call returns.
  IndexListAppend(Ansi(name).c_str(), 1, 0, info)->selected = selected;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Without an argument the pictures go into the current folder.
  outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(outDir);
  QTemporaryDir temp;
  // Set before PlatformStart(), so that start-up finds the temporary home and not the user's own.
  qputenv("TALLYBOX_HOME", (temp.path() + "/home").toUtf8());
  QDir(temp.path()).mkpath("home");
  PlatformStart();
  LoadMessageTable();
  QDir().mkpath(temp.path() + "/c");
  SetDriveTable({Drive{'C', (temp.path() + "/c").toStdString(), false, 0}});

  // Starts the list that the following calls append to. Two of the six entries are marked as
  // selected.
  IndexListStart("B:\\MONDAY");
  AddEntry("C:\\データ\\報告書\\2026年度 計画.txt", 48213, 1);
  AddEntry("C:\\データ\\報告書\\議事録.doc", 1204733, 0);
  AddEntry("C:\\データ\\写真\\IMG_0001.JPG", 2381004, 1);
  AddEntry("C:\\データ\\写真\\IMG_0002.JPG", 2290117, 0);
  AddEntry("C:\\データ\\予算.xls", 90112, 0);
  AddEntry("C:\\データ\\README.TXT", 1520, 0);

  RestoreJob job{};
  job.flags = RJ_INDEX_RESTORE | RJ_ASK_OVERWRITE | RJ_MAKE_DIRECTORIES;
  std::strcpy(job.saveSetName, "B:\\MONDAY");
  // strcpy checks no length, so these texts must fit the fields of the job.
  std::strcpy(job.restorePath, Ansi("C:\\復元\\").c_str());
  ShootNext("restore.png");
  RestoreDialog(nullptr, job);

  ShootNext("indexlist.png", [](QWidget* d) {
    auto* list = qobject_cast<QListWidget*>(FindControl(d, 791));
    // Rows count from 0, so the second one is current in the picture.
    list->setCurrentRow(1);
  });
  ChooseIndexEntries(nullptr);

  TheViewTestJob.title = msg(kMsgTitleTest);
  std::strcpy(TheViewTestJob.saveSetName, "B:\\MONDAY");
  ShootNext("viewtest.png");
  ChooseSaveSet(nullptr, TheViewTestJob);

  // The settings dialogs are called without values; what they show is put into the globals first.
  BeepOnMediaExchange = 1;
  IndexListAutoGen = 1;
  ShootNext("environ.png");
  EnvironDialog(nullptr);

  std::strcpy(ProcedureDirectory, Ansi("C:\\データ\\プロシジャ").c_str());
  std::strcpy(IndexListDirectory, Ansi("C:\\データ\\インデックス").c_str());
  ShootNext("envdir.png");
  EnvdirDialog(nullptr);

  LogAction = 1;
  std::strcpy(LogAutoPath, "C:\\LOGS\\");
  ShootNext("logoption.png");
  LogOptionDialog(nullptr);
  return 0;
}
