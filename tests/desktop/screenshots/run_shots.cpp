// The set made during real runs: SAVESTAT during a backup, MEDIASET asking
// for volume 2, the information window after a test and message boxes;
// then the reference dialogs, LOADSTAT, VTSTAT and the wait note, to look
// at their layouts.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "backup/backup_command.h"
#include "backup/backup_run.h"
#include "capture.h"
#include "desktop/common/dialog_template.h"
#include "desktop/common/fileref_dialog.h"
#include "desktop/common/info_window.h"
#include "desktop/common/message_box_dialog.h"
#include "desktop/common/ptref_dialog.h"
#include "desktop/common/ssref_dialog.h"
#include "desktop/common/status_dialog.h"
#include "desktop/common/wait_note_dialog.h"
#include "desktop/savesets/mediaset_dialog.h"
#include "inspect/view_test_command.h"
#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/path.h"
#include "platform/system.h"
#include "settings/log_file.h"
#include "shell/run_services.h"
#include "shots.h"

namespace {

// A GUI host just big enough for the runs below: calls from the worker are
// made on the UI thread and wait for it, as the real host does.
class ScreenshotHost : public RunHost {
 public:
  // Optional hooks for taking pictures. They are called on the UI thread while the worker waits,
  // so the dialog stands still during a capture.
  std::function<void(StatDialog, int)> onField;
  std::function<void(StatDialog, int32_t, int32_t)> onProgress;
  std::function<void(QWidget*)> onMedia;
  // Set by the worker thread and polled by the UI thread, hence atomic.
  std::atomic<bool> ended{false};

  // On the UI thread the call is made directly, because a blocking queued call to one's own thread
  // would deadlock. From the worker it waits until the call is done, so lambdas may capture locals
  // by reference. The UI thread must keep processing events meanwhile, as RunWorker() does.
  template <class F>
  static void OnUi(F f) {
    if (QThread::currentThread() == qApp->thread()) f();
    else QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection);
  }
  int MessageBox(Window owner, const char* text, const char* title, uint32_t style) override {
    int answer = IDOK;
    OnUi([&] { answer = ShowMessageBox(nullptr, text, title, style); });
    return answer;
  }
  int WaitOn(Window owner, const char* text) override {
    OnUi([&] { WaitNoteOn(nullptr, text); });
    return 0;
  }
  void WaitOff() override { OnUi([] { WaitNoteOff(); }); }
  void InfoOpen(Window) override { OnUi([] { InfoWindowOpen(nullptr); }); }
  void InfoClose() override { OnUi([] { InfoWindowClose(); }); }
  void InfoClear() override {
    OnUi([] { if (CurrentInfoWindow()) CurrentInfoWindow()->Clear(); });
  }
  void InfoLine(const char* text) override {
    // Written on the calling thread, before the line is shown and whether or not the window is
    // open.
    LogFileWrite(text);
    std::string copy = text;
    OnUi([&] { if (CurrentInfoWindow()) CurrentInfoWindow()->AddLine(copy.c_str()); });
  }
  void InfoEnableClose(int flag) override {
    OnUi([&] { if (CurrentInfoWindow()) CurrentInfoWindow()->EnableClose(flag != 0); });
  }
  void StatOpen(StatDialog which, Window) override { OnUi([&] { StatusDialogOpen(which, nullptr); }); }
  void StatClose(StatDialog which) override { OnUi([&] { StatusDialogClose(which); }); }
  // The hook comes after the field is set, so a picture taken from it shows the new text. A dialog
  // that is not open is skipped, but the hook still runs.
  void StatText(StatDialog which, int field, const char* text) override {
    std::string copy = text;
    OnUi([&] {
      if (StatusDialog* d = StatusDialogFor(which)) d->SetField(field, copy.c_str());
      if (onField) onField(which, field);
    });
  }
  void StatProgress(StatDialog which, int32_t done, int32_t total) override {
    OnUi([&] {
      if (StatusDialog* d = StatusDialogFor(which)) d->Progress(done, total);
      if (onProgress) onProgress(which, done, total);
    });
  }
  void StatEnableCancel(StatDialog which, int flag) override {
    OnUi([&] { if (StatusDialog* d = StatusDialogFor(which)) d->EnableCancel(flag != 0); });
  }
  // The dialog call blocks until it is answered, so the hook is armed first and fires 300 ms later
  // inside the dialog's event loop. The object name is checked in case another modal dialog is on
  // top. With no hook set, the dialog waits for a user.
  void MediaRequest(Window, SaveSet& s) override {
    OnUi([&] {
      if (onMedia) {
        QTimer::singleShot(300, [act = onMedia] {
          QWidget* m = QApplication::activeModalWidget();
          if (m && m->objectName() == "mediaset") act(m);
        });
      }
      RunMediaSetDialog(nullptr, s);
    });
  }
  // Only the two end messages matter here: the end of a backup closes the save dialog and the end
  // of an inspection the view and test dialog. There is no main window to pass others to.
  void SendToMain(Window, uint32_t message, uintptr_t, intptr_t) override {
    if (message == UM_BACKUPEND || message == UM_INSPECTEND) {
      OnUi([&] {
        StatusDialogClose(message == UM_BACKUPEND ? StatDialog::kSave : StatDialog::kVt);
      });
    }
  }
  void PostToMain(Window owner, uint32_t message, uintptr_t w, intptr_t l) override {}
};

// Fills the file with numbers, the same for a given seed. Seed 0 gives 0, 7919, 15838 and so on,
// with a line break after every thirteenth value from the first; i = 13 gives 102947 % 100003 =
// 2944. The last number is cut so that the size is exact.
void WriteFile(const QString& path, int bytes, int seed) {
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  QByteArray data;
  for (int i = 0; data.size() < bytes; ++i)
    data += QByteArray::number((i * 7919 + seed) % 100003) + (i % 13 ? " " : "\n");
  f.write(data.left(bytes));
}

// The worker may still call the host after its end message: the thread
// is joined only once it has returned.
void RunWorker(ScreenshotHost& host, std::function<void()> worker) {
  // Cleared before the thread starts; left true by an earlier run, it would end the wait at once.
  host.ended = false;
  std::thread thread([&host, worker] {
    worker();
    host.ended = true;
  });
  while (!host.ended) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // Joining earlier would deadlock: the worker blocks in OnUi() until this thread processes its
  // calls, which the loop above does.
  thread.join();
  QApplication::processEvents();
}

}  // namespace

void ShootRuns(const QString& temp) {
  // The reports grow by 1,500 bytes each, from 60,000 to 94,500. The seventh, named 07, has 60000
  // + 6 * 1500 = 69,000, the size shown in LOADSTAT further down.
  const QString data = temp + "/c/データ/報告書";
  QDir().mkpath(data);
  QDir().mkpath(temp + "/b");
  for (int i = 0; i < 24; ++i)
    WriteFile(QString("%1/月次報告_%2.txt").arg(data).arg(i + 1, 2, 10, QChar('0')), 60000 + i * 1500, i);
  // Drive B: takes volumes of at most 700,000 bytes, while the sources come to 1,854,000 before
  // compression.
  SetDriveTable({Drive{'C', (temp + "/c").toStdString(), false, 0},
                 Drive{'B', (temp + "/b").toStdString(), false, 700000}});
  ScreenshotHost host;
  InstallRunHost(&host);

  // A backup onto B: that needs a second volume.
  BackupJob& job = TheBackupJob;
  // The job is global, so it is cleared before the fields are set.
  job = BackupJob{};
  job.flags = BJ_NO_WAIT_FIRST_MEDIUM | BJ_DIRSCAN;
  std::snprintf(job.saveSetName, kMaxPath, "B:\\MONDAY");
  std::snprintf(job.sourcePath, kMaxPath, "%s", Utf8ToAnsiLossy("C:\\データ\\").c_str());
  std::snprintf(job.fileMask, kMaxPath, "*.*");
  // Counts updates of field 606, one for each file. Both hooks run on the UI thread, so a plain
  // int is enough.
  int files = 0;
  bool saved = false;
  host.onField = [&](StatDialog which, int field) {
    if (which == StatDialog::kSave && field == 606) ++files;
  };
  // Half way through the seventh file.
  host.onProgress = [&](StatDialog which, int32_t done, int32_t total) {
    // Lets one picture through: the first call from the seventh file on with at least half done.
    // With a total of 10, a done value of 5 is the first to pass. A total below 1 gives no
    // proportion and is skipped.
    if (saved || which != StatDialog::kSave || files < 7 || total < 1 || done * 2 < total) return;
    saved = true;
    Save(StatusDialogFor(which), "savestat.png");
  };
  host.onMedia = [&](QWidget* media) {
    Save(media, "mediaset.png");
    // Confirms the medium so that the waiting backup goes on.
    media->findChild<QPushButton*>("id_1")->click();
  };
  // With nothing selected there would be no run to photograph, so the program stops with an error.
  if (PrepareBackupRun(nullptr, job, TheBackupRunRecord) < 1) {
    std::fprintf(stderr, "nothing selected for the backup\n");
    std::exit(1);
  }
  RunWorker(host, [] { BackupWorker(&TheBackupRunRecord); });
  // The hooks refer to locals of the backup part and are dropped before the next run.
  host.onField = nullptr;
  host.onProgress = nullptr;
  host.onMedia = nullptr;

  // A test of the set just written; the window stays with its lines.
  std::snprintf(TheViewTestJob.saveSetName, kMaxPath, "B:\\MONDAY");
  // Preparation picks the worker function for the command and fills the global record, which stays
  // alive while the thread uses it.
  ViewTestWorkerFunction worker = PrepareViewTestRun(nullptr, InspectCommand::kTest, TheViewTestJob,
                                                     TheViewTestRunRecord);
  RunWorker(host, [worker] { worker(&TheViewTestRunRecord); });
  // No picture is taken if the window is not open. The lines are also printed, converted from ANSI
  // to UTF-8.
  if (InfoWindow* w = CurrentInfoWindow()) {
    Save(w, "info_window_after_test.png");
    for (int i = 0; i < w->LineCount(); ++i) std::printf("%s\n", AnsiToUtf8Lossy(w->Line(i)).c_str());
  }
  // A view of the same set: its columns under each other.
  worker = PrepareViewTestRun(nullptr, InspectCommand::kView, TheViewTestJob, TheViewTestRunRecord);
  RunWorker(host, [worker] { worker(&TheViewTestRunRecord); });
  if (InfoWindow* w = CurrentInfoWindow()) {
    // Scrolled back so that the picture starts with the first lines of the listing.
    w->List()->scrollToTop();
    Save(w, "info_window_view.png");
  }

  // A question as the exit asks it, answered No.
  const auto no = [](QWidget* box) { box->findChild<QPushButton*>("id_723")->click(); };
  // The finishing step presses No, control 723, in place of the default reject().
  ShootNextModal("message_box.png", {}, no);
  ShowMessageBox(nullptr, msg(79), kBoxTitle, MB_YESNO | MB_ICONQUESTION);
  // A question about a file with a long path.
  ShootNextModal("message_box_long.png", {}, no);
  char longQuestion[1024];
  // Message 54 serves as the format and takes the file name; snprintf cuts the result at 1,024
  // bytes.
  std::snprintf(longQuestion, sizeof longQuestion, msg(54),
                Utf8ToAnsiLossy("C:\\データ\\報告書\\2026年度\\第3四半期\\営業部\\月次報告_07_最終版_確認済み.txt").c_str());
  ShowMessageBox(nullptr, longQuestion, kBoxTitle, MB_YESNO | MB_ICONQUESTION);
  // A long name with nothing to break at: it wraps, every character shown.
  ShootNextModal("message_box_long_name.png", {}, no);
  std::snprintf(longQuestion, sizeof longQuestion, msg(54),
                "C:\\backup\\customer_reports_2026_quarterly_final_reviewed_version_0042_with_annexes.txt");
  ShowMessageBox(nullptr, longQuestion, kBoxTitle, MB_YESNO | MB_ICONQUESTION);

  // The reference dialogs, the other status dialogs and the wait note, to
  // look at their layouts.
  SetCurrentDirectory(Utf8ToAnsiLossy("C:\\データ\\報告書").c_str());
  char answer[kMaxPath];
  // One request serves all three dialogs. The title is added only before the third, and result
  // points to a buffer that outlives the calls.
  RefRequest request;
  request.mode = 1;
  request.mask = "*.txt";
  request.result = answer;
  ShootNextModal("ssref.png");
  SsRef(nullptr, request);
  ShootNextModal("ptref.png");
  PtRef(nullptr, request);
  request.title = msg(124);
  ShootNextModal("fileref.png");
  FileRef(nullptr, request);
  // Status dialogs do not block, so they are filled and saved directly instead of through
  // ShootNextModal().
  StatusDialogOpen(StatDialog::kLoad, nullptr);
  StatusDialog* load = StatusDialogFor(StatDialog::kLoad);
  load->SetField(631, "C:\\RESTORE\\");
  load->SetField(632, "B:\\MONDAY");
  load->SetField(635, Utf8ToAnsiLossy("月次報告_07.txt").c_str());
  load->SetField(634, "69,000");
  load->SetField(638, Utf8ToAnsiLossy("展開中...").c_str());
  load->Progress(1, 3);
  Save(load, "loadstat.png");
  StatusDialogClose(StatDialog::kLoad);
  StatusDialogOpen(StatDialog::kVt, nullptr);
  StatusDialog* vt = StatusDialogFor(StatDialog::kVt);
  vt->SetField(0, msg(39));
  vt->SetField(770, Utf8ToAnsiLossy("C:\\データ\\報告書\\月次報告_07.txt").c_str());
  vt->Progress(2, 3);
  Save(vt, "vtstat.png");
  StatusDialogClose(StatDialog::kVt);
  // The note stays up until WaitNoteOff(), so it is saved in between.
  WaitNoteOn(nullptr, msg(106));
  Save(CurrentWaitNote(), "waiton.png");
  WaitNoteOff();
  // The host is a local object, so it is uninstalled before it goes out of scope.
  InstallRunHost(nullptr);
}
