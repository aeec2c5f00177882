// Real runs between a worker thread and the main window: a procedure from
// the command line, a dropped save set viewed, tested and indexed, and a
// media request answered in MEDIASET in the middle of a multi-volume
// backup; commands pressed while a run is busy.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include "desktop/common/control_id.h"
#include "desktop/common/status_dialog.h"
#include "desktop/main/main_window.h"
#include "desktop/main/status_line.h"
#include "desktop/main/worker_thread.h"
#include "inspect/index_list.h"
#include "savesets/file_info.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

// Picks a radio button of HOWTOCOOK and presses 実行.
ModalDriver::Handler Choose(int radio) {
  // The handler runs later, when the dialog comes up, so the radio number is captured by value.
  // The button is checked before control 1 is clicked, since the click ends the dialog with
  // whatever choice stands then.
  return [radio](QWidget* dialog) {
    qobject_cast<QRadioButton*>(FindControl(dialog, radio))->setChecked(true);
    qobject_cast<QPushButton*>(FindControl(dialog, 1))->click();
  };
}

// All four conditions are needed. Right after DropFiles a drop still counts as pending while the
// commands are not yet disabled, so looking at the commands alone could report idle before the run
// has begun.
bool Idle(MainWindow& main) {
  return main.CommandsEnabled() && !main.Worker().Running() && !main.Worker().StartPending() &&
         main.DropPending() == 0;
}

}  // namespace

class RunProtocolTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Environment> env_;
  // Declared after env_ and therefore destroyed before it, the same order cleanup() keeps.
  std::unique_ptr<MainWindow> main_;

  QString Path(const QString& relative) const { return env_->Root() + QLatin1Char('/') + relative; }

  // The three files hold 420,000 bytes together. Stored without compression in volumes of at most
  // 200,000 bytes they need at least three, which the multi-volume tests rely on.
  void MakeSource() {
    QDir().mkpath(Path(QStringLiteral("src/sub")));
    QDir().mkpath(Path(QStringLiteral("vol")));
    QDir().mkpath(Path(QStringLiteral("out")));
    WriteRandomFile(Path(QStringLiteral("src/one.bin")), 150000, 1);
    WriteRandomFile(Path(QStringLiteral("src/two.bin")), 150000, 2);
    WriteRandomFile(Path(QStringLiteral("src/sub/three.bin")), 120000, 3);
  }

 private slots:
  // Qt Test calls this before each test function. The environment comes first because MakeSource()
  // builds its paths from env_, and the window must be active before a test sends keys to it.
  void init() {
    // Drive B: cuts volumes of at most 200,000 bytes into one folder.
    env_ = std::make_unique<Environment>(std::vector<std::string>{"B={root}/vol,size=200000"});
    MakeSource();
    main_ = std::make_unique<MainWindow>();
    main_->show();
    QApplication::setActiveWindow(main_.get());
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
  }
  // A test may have dropped the window already, hence the null check. The window goes only once it
  // is idle, so no run is left working against it. The index list is global and would otherwise
  // carry its entries into the next test.
  void cleanup() {
    if (main_) QTRY_VERIFY_WITH_TIMEOUT(Idle(*main_), 60000);
    main_.reset();
    IndexListClear();
    env_.reset();
  }

  void procedureOnTheCommandLineRunsAndQuits() {
    const QString prc = Path(QStringLiteral("daily.prc"));
    // With --quit stored in the procedure the program ends by itself. Without it the wait for the
    // process below would run into its timeout.
    QCOMPARE(Tlbx(*env_, {QStringLiteral("procedure"), QStringLiteral("create"), prc, QStringLiteral("--quit")}), 0);
    QCOMPARE(Tlbx(*env_, {QStringLiteral("procedure"), QStringLiteral("add"), prc, QStringLiteral("日次"),
                          Path(QStringLiteral("out/DAILY")), Path(QStringLiteral("src")),
                          QStringLiteral("--no-wait-first")}),
             0);
    main_.reset();  // the program below is its own instance
    QProcess tallybox;
    // The child gets the test's home folder, so it works with the same drives and settings as the
    // tlbx calls, and the offscreen platform, so it needs no display.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("TALLYBOX_HOME"), env_->Home());
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tallybox.setProcessEnvironment(e);
    // An unset TALLYBOX_BINARY gives an empty program name. The process then fails to start and
    // waitForFinished() returns false.
    tallybox.start(QString::fromLocal8Bit(qgetenv("TALLYBOX_BINARY")), {prc});
    QVERIFY(tallybox.waitForFinished(120000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(tallybox.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tallybox.exitCode(), 0);
    QVERIFY(QFileInfo::exists(Path(QStringLiteral("out/DAILY.001"))));
    // The file's existence shows only that something was written; the test command reads the set
    // back.
    QCOMPARE(Tlbx(*env_, {QStringLiteral("test"), Path(QStringLiteral("out/DAILY"))}), 0);
  }

  void procedureWithoutQuitStaysAndKeysAreInertMeanwhile() {
    const QString prc = Path(QStringLiteral("stay.prc"));
    // Created without --quit, so the window has to outlive the run; the Destroyed count checks
    // this at the end.
    QCOMPARE(Tlbx(*env_, {QStringLiteral("procedure"), QStringLiteral("create"), prc}), 0);
    QCOMPARE(Tlbx(*env_, {QStringLiteral("procedure"), QStringLiteral("add"), prc, QStringLiteral("T"),
                          Path(QStringLiteral("out/STAY")), Path(QStringLiteral("src")),
                          QStringLiteral("--no-wait-first")}),
             0);
    char path[kMaxPath];
    // RunProcedureFile() takes a path in the program's own form, so the host path is converted
    // first.
    QVERIFY(FromHostPath(prc.toStdString(), path, sizeof path));
    QList<QUrl> opened;
    // Stands in for the real opener: F1 leads to a recorded URL instead of a browser, and true
    // reports that it was opened.
    main_->SetUrlOpenerForTesting([&](const QUrl& url) {
      opened << url;
      return true;
    });
    QSignalSpy destroyed(main_.get(), &MainWindow::Destroyed);
    // No handler is registered. The driver is here only to record dialogs, and Seen() must still
    // be empty after the run.
    ModalDriver driver;
    main_->RunProcedureFile(path);
    // The run starts when the posted UM_RUNPROCEDURE is handled.
    QTRY_VERIFY(!main_->CommandsEnabled());
    // The run's windows took the focus; the keys go to the main window.
    main_->activateWindow();
    QApplication::setActiveWindow(main_.get());
    QTRY_COMPARE(QApplication::activeWindow(), main_.get());
    // A marker text: if Ctrl+B or Ctrl+X wrote to the status line while the run is busy, the
    // comparison after the keys would find it gone.
    main_->Status()->SetText(QStringLiteral("before"));
    QTest::keyClick(main_.get(), Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(main_.get(), Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(main_.get(), Qt::Key_F1);
    QCOMPARE(main_->Status()->Text(), QStringLiteral("before"));
    // F1 is the exception among the three keys: help opens during a run, and exactly once.
    QCOMPARE(opened.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(*main_), 60000);
    // Gives a close that was queued at the end of the run time to arrive; checking at once could
    // miss it.
    QTest::qWait(50);
    QCOMPARE(destroyed.count(), 0);
    QVERIFY(driver.Seen().isEmpty());
    QVERIFY(StatusDialogFor(StatDialog::kSave) == nullptr);
    const QStringList lines = InfoLines();
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.front(), MsgText(44));
    // The last line is message 93 with the recipe's title in place of %s, here T.
    QCOMPARE(lines.back(), MsgText(93).replace(QStringLiteral("%s"), QStringLiteral("T")));
    QVERIFY(FindControl(CurrentInfoWindow(), 1)->isEnabled());
    QCOMPARE(Tlbx(*env_, {QStringLiteral("test"), Path(QStringLiteral("out/STAY"))}), 0);
  }

  void mediaRequestAnsweredInMediaSet() {
    const QString prc = Path(QStringLiteral("multi.prc"));
    QCOMPARE(Tlbx(*env_, {QStringLiteral("procedure"), QStringLiteral("create"), prc}), 0);
    // --no-compress keeps the volume count tied to the source size, so requests for volumes 2 and
    // 3 are certain to come.
    QCOMPARE(Tlbx(*env_, {QStringLiteral("procedure"), QStringLiteral("add"), prc, QStringLiteral("M"),
                          Path(QStringLiteral("vol/MULTI")), Path(QStringLiteral("src")),
                          QStringLiteral("--no-wait-first"), QStringLiteral("--no-compress")}),
             0);
    char path[kMaxPath];
    QVERIFY(FromHostPath(prc.toStdString(), path, sizeof path));
    // The information window is open with Close enabled, as an earlier run
    // left it, and the runs write a log.
    InfoWindowOpen(main_.get());
    // Close starts out enabled so that the handler below can tell that the run itself disabled it.
    CurrentInfoWindow()->EnableClose(true);
    LogAction = 2;
    std::snprintf(LogName, kMaxPath, "B:\\RUN.LOG");
    ModalDriver driver;
    QStringList requests;
    // The first flag starts true, so a run that never asks for a medium fails the check too. The
    // second collects by OR: one request that finds the window gone is enough to set it.
    bool closeEnabledDuringRun = true, closedDuringRun = false;
    driver.On(QStringLiteral("mediaset"), [&](QWidget* dialog) {
      requests << qobject_cast<QLabel*>(FindControl(dialog, 730))->text();
      QCOMPARE(qobject_cast<QLineEdit*>(FindControl(dialog, 731))->text(), QStringLiteral("B:\\"));
      auto* close = qobject_cast<QPushButton*>(FindControl(CurrentInfoWindow(), 1));
      closeEnabledDuringRun = closeEnabledDuringRun && close->isEnabled();
      // Clicking a disabled button does nothing in Qt. The events are processed before the window
      // is looked up, so that a close that was only queued would show as well.
      close->click();
      QCoreApplication::processEvents();
      closedDuringRun = closedDuringRun || CurrentInfoWindow() == nullptr;
      qobject_cast<QPushButton*>(FindControl(dialog, 1))->click();
    });
    main_->RunProcedureFile(path);
    QTRY_VERIFY(!main_->CommandsEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(Idle(*main_), 60000);
    QVERIFY(!closeEnabledDuringRun);
    QVERIFY(!closedDuringRun);
    // The log got every line of the recipe's backup, up to its last, which
    // came after both media requests.
    QFile log(Path(QStringLiteral("vol/RUN.LOG")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log holds ANSI text with CRLF line ends, so it is decoded and split before it can be
    // compared with the window's lines.
    const QStringList logged = QString::fromStdString(AnsiToUtf8Lossy(log.readAll().toStdString()))
                                   .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QStringList shown = InfoLines();
    // The window may hold lines from before the log began, so the log is searched for by its first
    // line and compared from there. An empty log makes value(0) an empty string instead of an
    // out-of-range access.
    const int first = shown.indexOf(logged.value(0));
    QVERIFY(first >= 0);
    QCOMPARE(shown.mid(first, logged.size()), logged);
    QVERIFY(shown.size() >= 2);
    // The window's last line is the procedure's own message 93, which the log lacks. With 10 lines
    // shown, the log must end with the ninth, shown[8].
    QCOMPARE(logged.back(), shown[shown.size() - 2]);
    // LogAction is global; left at 2 it would make the next test's runs write a log as well.
    LogAction = 0;
    // Compares the dialogs seen with as many mediaset entries as there were requests, so another
    // dialog in between would fail.
    QCOMPARE(driver.Seen(), QStringList(requests.size(), QStringLiteral("mediaset")));
    QVERIFY(requests.size() >= 2);
    QVERIFY(requests[0].contains(QStringLiteral("No.2")));
    QVERIFY(requests[1].contains(QStringLiteral("No.3")));
    QVERIFY(QFileInfo::exists(Path(QStringLiteral("vol/MULTI.003"))));
    QCOMPARE(Tlbx(*env_, {QStringLiteral("test"), Path(QStringLiteral("vol/MULTI"))}), 0);
    QCOMPARE(InfoLines().back(), MsgText(93).replace(QStringLiteral("%s"), QStringLiteral("M")));
  }

  void droppedSaveSetViewedTestedIndexed() {
    QString out;
    QCOMPARE(Tlbx(*env_, {QStringLiteral("backup"), Path(QStringLiteral("vol/SET")), Path(QStringLiteral("src")),
                          QStringLiteral("--no-compress"), QStringLiteral("--no-wait-first")},
                  &out),
             0);
    // The second volume must exist, or the runs below would not cross from one volume to the next.
    // The command's output is printed if it is missing.
    QVERIFY2(QFileInfo::exists(Path(QStringLiteral("vol/SET.002"))), qPrintable(out));
    const QStringList dropped{Path(QStringLiteral("vol/SET.001"))};
    ModalDriver driver;

    struct Case {
      int radio;
      int firstLine;  // 0: none written before the worker's own
      int title;
    };
    // Radio 890 views the set and 891 tests it; the history check further down expects the two
    // runs in this order.
    for (const Case& c : {Case{890, 43, 39}, Case{891, 47, 40}}) {
      driver.On(QStringLiteral("howtocook"), Choose(c.radio));
      QString shownTitle;
      // The status dialog exists only while the run lasts, so a 1 ms timer reads its title
      // whenever it is up, and the last title seen is compared after the run. The timer is stopped
      // before that comparison.
      QTimer watch;
      QObject::connect(&watch, &QTimer::timeout, [&] {
        if (StatusDialog* d = StatusDialogFor(StatDialog::kVt)) shownTitle = d->windowTitle();
      });
      watch.start(1);
      main_->DropFiles(dropped);
      QCOMPARE(main_->DropPending(), 1);
      QTRY_VERIFY(!main_->CommandsEnabled());
      QTRY_VERIFY_WITH_TIMEOUT(Idle(*main_), 60000);
      watch.stop();
      QCOMPARE(shownTitle, MsgText(c.title));
      const QStringList lines = InfoLines();
      QCOMPARE(lines.front(), MsgText(c.firstLine));
      QCOMPARE(lines.back(), MsgText(38));
      // More than four lines shows that the run reported something between its opening and closing
      // messages.
      QVERIFY(lines.size() > 4);
      QVERIFY(StatusDialogFor(StatDialog::kVt) == nullptr);
      QVERIFY(FindControl(CurrentInfoWindow(), 1)->isEnabled());
    }
    // Each run went into the run history after tlbx's backup, with its save set.
    {
      QFile file(env_->Home() + QStringLiteral("/history.jsonl"));
      QVERIFY(file.open(QIODevice::ReadOnly));
      // The history has one line for each run: the backup by tlbx, then the view and the test. The
      // save set is recorded without the .001 of the dropped volume.
      const QStringList runs = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
      QCOMPARE(runs.size(), 3);
      const QString set = QStringLiteral("\"save_set\":\"%1\"").arg(Path(QStringLiteral("vol/SET")));
      const char* commands[] = {"\"front_end\":\"tlbx\",\"command\":\"backup\"",
                                "\"front_end\":\"tallybox\",\"command\":\"view\"",
                                "\"front_end\":\"tallybox\",\"command\":\"test\""};
      for (int i = 0; i < 3; ++i) {
        QVERIFY2(runs[i].contains(QLatin1String(commands[i])), qPrintable(runs[i]));
        QVERIFY2(runs[i].contains(set), qPrintable(runs[i]));
        QVERIFY2(runs[i].contains(QStringLiteral("\"result\":\"ok\",\"exit_status\":0")), qPrintable(runs[i]));
      }
    }

    // Index-list creation over an existing list: No starts nothing.
    IndexListStart("Z:\\OLD");
    IndexListAppend("Z:\\OLD\\a.txt", 1, 0, FileInfo{});
    driver.On(QStringLiteral("howtocook"), Choose(892));
    MessageBoxAnswers::Clear();
    MessageBoxAnswers::SetNextAnswer(IDNO);
    main_->DropFiles(dropped);
    QCOMPARE(main_->DropPending(), 0);
    // A start posted in spite of the No would be handled in this time and disable the commands.
    QTest::qWait(50);
    QVERIFY(main_->CommandsEnabled());
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
    QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(msg(67)));
    QCOMPARE(IndexListCount(), 1u);

    // Yes: the list is built; the run's own box 2068 ends it.
    MessageBoxAnswers::Clear();
    // Answers are queued in the order of the boxes: Yes to the question about replacing the list,
    // then OK to the closing message 68.
    MessageBoxAnswers::SetNextAnswer(IDYES);
    MessageBoxAnswers::SetNextAnswer(IDOK);
    QVERIFY(FindControl(CurrentInfoWindow(), 1)->isEnabled());  // as the test run left it
    main_->DropFiles(dropped);
    QTRY_VERIFY(!main_->CommandsEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(Idle(*main_), 60000);
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{2});
    QCOMPARE(MessageBoxAnswers::Asked()[1].text, std::string(msg(68)));
    // Three and not four: the new list replaces the old entry instead of adding to it.
    QCOMPARE(IndexListCount(), 3u);  // the three files
    QTRY_VERIFY(FindControl(CurrentInfoWindow(), 1)->isEnabled());
    QVERIFY(StatusDialogFor(StatDialog::kVt) == nullptr);
    // Nothing but the choices was shown (the boxes were answered above).
    QCOMPARE(driver.Seen(), QStringList(4, QStringLiteral("howtocook")));
  }
};

QTEST_MAIN(RunProtocolTest)
#include "run_protocol_test.moc"
