// gui_host_bench: a worker talking to the desktop application against
// tlbx, in the same run. A tree of N entries (directories and files) is
// backed up stored, then viewed; each of the two is timed through the GUI
// host (offscreen, main window, information window and status dialog
// shown, the worker on its own thread) and as a tlbx run writing to
// /dev/null. Medians of R rounds, the rounds interleaved.
//   gui_host_bench [--entries N] [--rounds R]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "backup/backup_command.h"
#include "backup/backup_job.h"
#include "backup/backup_run.h"
#include "compression/check_code.h"
#include "desktop/common/info_window.h"
#include "desktop/main/gui_host.h"
#include "desktop/main/main_window.h"
#include "desktop/main/worker_thread.h"
#include "inspect/view_test_job.h"
#include "platform/path.h"
#include "platform/system.h"
#include "shell/message_table.h"

namespace {

// Both are filled in main before the first run. The path in home goes to the tlbx children and
// into this process's own environment, so the two sides of a comparison work with one home
// directory.
QString tlbx;
QString home;

// Takes its own copy, so sorting leaves the caller's rounds in order. An even count averages the
// two middle values: 1, 2, 3, 4 gives (2 + 3) / 2 = 2.5. The vector must hold at least one value.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The time runs from before the process starts until it has ended, so it includes the start-up
// cost of tlbx. A non-zero exit is reported on stderr, but its time still counts in the median.
double RunTlbx(const QStringList& args) {
  QProcess p;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert(QStringLiteral("TALLYBOX_HOME"), home);
  p.setProcessEnvironment(e);
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  QElapsedTimer t;
  t.start();
  p.start(tlbx, QStringList{QStringLiteral("--batch")} + args);
  // -1 lifts QProcess's default limit of 30 seconds, which a large tree could exceed.
  p.waitForFinished(-1);
  const double s = t.nsecsElapsed() / 1e9;
  if (p.exitCode() != 0) std::fprintf(stderr, "tlbx %s: exit %d\n", qPrintable(args.join(' ')), p.exitCode());
  return s;
}

// Runs this thread's event loop until commands are enabled again and no worker is running or about
// to start. WaitForMoreEvents sleeps while nothing is pending, so the wait does not take processor
// time from the worker being measured.
void WaitIdle(MainWindow& main) {
  while (!main.CommandsEnabled() || main.Worker().Running() || main.Worker().StartPending()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

// Ends the program when the path cannot be mapped, so callers need no error path of their own.
std::string Windows(const QString& host) {
  char out[kMaxPath];
  if (!FromHostPath(host.toStdString(), out, sizeof out)) {
    std::fprintf(stderr, "no drive holds %s\n", qPrintable(host));
    std::exit(1);
  }
  return out;
}

double GuiView(MainWindow& main, const QString& set) {
  const std::string name = Windows(set);
  // The name has to be in the job before the message starts the view; the + 1 copies the
  // terminating zero.
  std::memcpy(TheViewTestJob.saveSetName, name.c_str(), name.size() + 1);
  QElapsedTimer t;
  t.start();
  main.HandleMessage(UM_DROPVIEW);
  WaitIdle(main);
  return t.nsecsElapsed() / 1e9;
}

double GuiBackup(MainWindow& main, const QString& set, const QString& source) {
  BackupJob& job = TheBackupJob;
  // TheBackupJob is reused in every round, so the defaults go in first and the texts and flags
  // after them.
  ApplyBackupJobDefaults(job);
  StoreBackupJobTexts(job, Windows(set).c_str(), Windows(source).c_str(), "*.*");
  // No compression matches the --no-compress given to tlbx, so both sides do the same work. Not
  // waiting for the first medium keeps an unattended run from stopping there.
  job.flags |= BJ_NO_COMPRESS | BJ_NO_WAIT_FIRST_MEDIUM;
  QElapsedTimer t;
  t.start();
  // Preparing the run lies inside the timed span, because the tlbx time covers its preparation
  // too.
  if (PrepareBackupRun(main.Handle(), job, TheBackupRunRecord) < 1) {
    std::fprintf(stderr, "nothing selected\n");
    std::exit(1);
  }
  main.StartWorker([] { BackupWorker(&TheBackupRunRecord); });
  WaitIdle(main);
  return t.nsecsElapsed() / 1e9;
}

// Deletes the volumes .001, .002 and so on, and stops at the first number that cannot be removed,
// so a set of three volumes costs four calls.
void RemoveSet(const QString& set) {
  for (int v = 1; v < 1000; ++v) {
    if (!QFile::remove(set + QStringLiteral(".%1").arg(v, 3, 10, QLatin1Char('0')))) break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  int entries = 20000;
  int rounds = 5;
  // Options are read in pairs. The bound i + 1 < argc guarantees that a value exists, so a last
  // word without a partner is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--entries") == 0) entries = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
  }
  // Has to be set before QApplication is constructed, which is when Qt picks its platform plugin.
  // A value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tlbx = qEnvironmentVariableIsEmpty("TLBX_BINARY") ? QStringLiteral(TLBX_PATH)
                                                    : qEnvironmentVariable("TLBX_BINARY");
  QTemporaryDir dir;
  home = dir.path() + QStringLiteral("/home");
  QDir().mkpath(home);
  qputenv("TALLYBOX_HOME", home.toLocal8Bit());
  PlatformStart();
  LoadMessageTable();
  BuildCheckCodeTable();

  // 1 top directory, d subdirectories and the files: entries in all.
  const QString source = dir.path() + QStringLiteral("/src");
  // One subdirectory for 200 entries, but at least one. 20000 entries give 100 subdirectories and
  // 19899 files, which with the top directory make 20000 again.
  const int directories = std::max(1, entries / 200);
  const int files = entries - directories - 1;
  QDir().mkpath(source);
  for (int f = 0; f < files; ++f) {
    // Files are dealt out in turn: with 100 subdirectories, file 250 becomes d050/file00250.txt.
    // The first round of files meets each subdirectory once, so mkpath is needed just for those.
    const QString sub = source + QStringLiteral("/d%1").arg(f % directories, 3, 10, QLatin1Char('0'));
    if (f < directories) QDir().mkpath(sub);
    QFile file(sub + QStringLiteral("/file%1.txt").arg(f, 5, 10, QLatin1Char('0')));
    file.open(QIODevice::WriteOnly);
    // Sizes cycle from 100 to 499 bytes.
    file.write(QByteArray(100 + f % 400, static_cast<char>('a' + f % 26)));
  }
  const QString viewSet = dir.path() + QStringLiteral("/VIEWSET");
  RunTlbx({QStringLiteral("backup"), viewSet, source, QStringLiteral("--no-compress")});

  GuiHost host;
  InstallRunHost(&host);
  MainWindow main;
  main.show();
  std::vector<double> tlbxView, guiView, tlbxBackup, guiBackup;
  // Read after the window is up, so the figures per round leave out its construction.
  uint64_t drainsBefore = host.DrainsPosted();
  uint64_t blockingBefore = host.BlockingCalls();
  for (int r = 0; r < rounds; ++r) {
    tlbxView.push_back(RunTlbx({QStringLiteral("view"), viewSet}));
    guiView.push_back(GuiView(main, viewSet));
    // Each side writes a set of its own in each round, and both are removed outside the timed
    // spans, so no backup meets an earlier set.
    const QString t = dir.path() + QStringLiteral("/T%1").arg(r);
    const QString g = dir.path() + QStringLiteral("/G%1").arg(r);
    tlbxBackup.push_back(RunTlbx({QStringLiteral("backup"), t, source, QStringLiteral("--no-compress")}));
    guiBackup.push_back(GuiBackup(main, g, source));
    RemoveSet(t);
    RemoveSet(g);
  }
  // -1 stands for no information window.
  const int shown = CurrentInfoWindow() ? CurrentInfoWindow()->LineCount() : -1;
  std::printf("entries %d (%d directories), rounds %d\n", directories + 1 + files, directories + 1, rounds);
  std::printf("view    tlbx %.3f s  gui %.3f s  ratio %.2f\n", Median(tlbxView), Median(guiView),
              Median(guiView) / Median(tlbxView));
  std::printf("backup  tlbx %.3f s  gui %.3f s  ratio %.2f\n", Median(tlbxBackup), Median(guiBackup),
              Median(guiBackup) / Median(tlbxBackup));
  std::printf("per round (view + backup): %.0f posted drains, %.0f blocking calls; information window holds %d lines\n",
              double(host.DrainsPosted() - drainsBefore) / rounds,
              double(host.BlockingCalls() - blockingBefore) / rounds, shown);
  // host is a local object, so it is uninstalled before it goes out of scope.
  InstallRunHost(nullptr);
  return 0;
}
