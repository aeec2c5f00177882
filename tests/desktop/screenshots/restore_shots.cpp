// The restore set: RESTORE, INDEXLIST, VIEWTEST and the settings dialogs
// ENVIRON, ENVDIR and LOGOPTION.
#include <QDir>
#include <QListWidget>
#include <cstring>

#include "capture.h"
#include "desktop/common/control_id.h"
#include "desktop/inspect/view_test_dialog.h"
#include "desktop/restore/index_list_dialog.h"
#include "desktop/restore/restore_dialog.h"
#include "desktop/settings/envdir_dialog.h"
#include "desktop/settings/environ_dialog.h"
#include "desktop/settings/logoption_dialog.h"
#include "inspect/index_list.h"
#include "inspect/view_test_job.h"
#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/system.h"
#include "settings/settings.h"
#include "shell/message_ids.h"
#include "shell/message_table.h"
#include "shots.h"

namespace {

// Names in the index list and the job are ANSI, while the literals here are UTF-8.
std::string Ansi(const char* utf8) { return Utf8ToAnsiLossy(utf8); }

// Fills in only size, attributes and time and leaves the rest of the record zero. Every entry gets
// the same time, so the pictures do not change from run to run.
void AddEntry(const char* name, uint32_t size, uint32_t selected) {
  FileInfo info{};
  info.size = size;
  info.attributes = 0x20;
  // Unix seconds moved to the 1601 epoch of Windows file times and scaled to units of 100 ns.
  info.lastWriteTime = (1766200000ull + 11644473600ull) * 10000000ull;
  IndexListAppend(Ansi(name).c_str(), 1, 0, info)->selected = selected;
}

}  // namespace

// The index list, the view and test job and the settings changed here are globals and keep these
// values after the return.
void ShootRestoreDialogs(const QString& temp) {
  QDir().mkpath(temp + "/c");
  SetDriveTable({Drive{'C', (temp + "/c").toStdString(), false, 0}});

  // The list must be filled before RESTORE and INDEXLIST open, since neither is handed any
  // entries.
  IndexListStart("B:\\MONDAY");
  AddEntry("C:\\データ\\報告書\\2026年度 計画.txt", 48213, 1);
  AddEntry("C:\\データ\\報告書\\議事録.doc", 1204733, 0);
  AddEntry("C:\\データ\\写真\\IMG_0001.JPG", 2381004, 1);
  AddEntry("C:\\データ\\写真\\IMG_0002.JPG", 2290117, 0);
  AddEntry("C:\\データ\\予算.xls", 90112, 0);
  AddEntry("C:\\データ\\README.TXT", 1520, 0);

  RestoreJob job{};
  // RJ_INDEX_RESTORE ties the job to the index list built above, whose set name is the same
  // B:\MONDAY.
  job.flags = RJ_INDEX_RESTORE | RJ_ASK_OVERWRITE | RJ_MAKE_DIRECTORIES;
  std::strcpy(job.saveSetName, "B:\\MONDAY");
  std::strcpy(job.restorePath, Ansi("C:\\復元\\").c_str());
  ShootNextModal("restore.png");
  RestoreDialog(nullptr, job);

  // The row is chosen when the dialog is already visible, because its list does not exist earlier.
  ShootNextModal("indexlist.png", [](QWidget* d) {
    auto* list = qobject_cast<QListWidget*>(FindControl(d, 791));
    list->setCurrentRow(1);
  });
  ChooseIndexEntries(nullptr);

  TheViewTestJob.title = msg(kMsgTitleTest);
  std::strcpy(TheViewTestJob.saveSetName, "B:\\MONDAY");
  ShootNextModal("viewtest.png");
  ChooseSaveSet(nullptr, TheViewTestJob);

  // Set before the dialogs open, as they take no values from the caller; the same holds for the
  // folders and log settings below.
  BeepOnMediaExchange = 1;
  IndexListAutoGen = 1;
  ShootNextModal("environ.png");
  EnvironDialog(nullptr);

  std::strcpy(ProcedureDirectory, Ansi("C:\\データ\\プロシジャ").c_str());
  std::strcpy(IndexListDirectory, Ansi("C:\\データ\\インデックス").c_str());
  ShootNextModal("envdir.png");
  EnvdirDialog(nullptr);

  LogAction = 1;
  std::strcpy(LogAutoPath, "C:\\LOGS\\");
  ShootNextModal("logoption.png");
  LogOptionDialog(nullptr);
}
