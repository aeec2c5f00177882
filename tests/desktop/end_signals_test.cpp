// SIGTERM and SIGHUP end the desktop application as a stop answered yes:
// with no run at once, whatever dialog is open, without asking 2079; a
// restore waiting for its next medium stops with nothing left beside its
// destination and its last line written.
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>
#include <csignal>

#include "desktop/common/dialog_template.h"
#include "desktop/main/end_signals.h"
#include "desktop/main/main_window.h"
#include "desktop/main/worker_thread.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

// Where the signal closes nothing, the test still ends (and fails).
void RejectLater(QWidget* dialog) {
  QTimer::singleShot(5000, dialog, [dialog] { QMetaObject::invokeMethod(dialog, "reject"); });
}

}  // namespace

class EndSignalsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<Environment> env_;
  std::unique_ptr<MainWindow> main_;
  std::unique_ptr<EndSignals> signals_;

  QString Path(const QString& relative) const { return env_->Root() + "/" + relative; }

 private slots:
  void init() {
    env_ = std::make_unique<Environment>(std::vector<std::string>{"C={root}/c", "B={root}/vol,size=200000"});
    QDir().mkpath(Path("c/src"));
    QDir().mkpath(Path("vol"));
    main_ = std::make_unique<MainWindow>();
    main_->show();
    signals_ = std::make_unique<EndSignals>([this] { main_->EndOnSignal(); });
  }
  void cleanup() {
    if (main_) main_->Worker().WaitIdle();
    signals_.reset();
    main_.reset();
    env_.reset();
  }

  void withNoRunTheWindowEndsAtOnce_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("command");  // a command whose dialog is open, or 0
    QTest::newRow("TERM") << SIGTERM << 0;
    QTest::newRow("HUP") << SIGHUP << 0;
    QTest::newRow("TERM while BACKUP is open") << SIGTERM << 123;
    QTest::newRow("HUP while the exit question is open") << SIGHUP << 124;
  }
  void withNoRunTheWindowEndsAtOnce() {
    QFETCH(int, signal);
    QFETCH(int, command);
    QSignalSpy destroyed(main_.get(), &MainWindow::Destroyed);
    ModalDriver driver;
    QStringList open;
    auto raiseThere = [&](QWidget* d) {
      open << d->objectName();
      raise(signal);
      RejectLater(d);
    };
    driver.On("backup", raiseThere);
    driver.On("msgbox", raiseThere);
    if (command == 124) {
      // The exit question is a box of its own, not pre-answered here.
      MessageBoxAnswers::Clear();
    }
    if (command != 0) {
      main_->Command(command);
    } else {
      raise(signal);
    }
    QTRY_COMPARE_WITH_TIMEOUT(destroyed.count(), 1, 10000);
    QVERIFY(EndSignalReceived());
    QCOMPARE(open.size(), command == 0 ? 0 : 1);
    // Nothing asked after the signal: 2079 above all.
    QCOMPARE(driver.Seen().size(), open.size());
  }

  // Opening a status dialog lowers its flag; after the signal it stays up,
  // so a run that starts then stops at its first check.
  void aStatusDialogOpenedAfterTheSignalKeepsItsFlagUp() {
    raise(SIGTERM);
    LoadAbortRequest.store(0);
    LoadStatOpen(main_->Handle());
    QCOMPARE(LoadAbortRequest.load(), 1);
    LoadStatClose();
    QSignalSpy destroyed(main_.get(), &MainWindow::Destroyed);
    QTRY_COMPARE_WITH_TIMEOUT(destroyed.count(), 1, 10000);
  }

  void aRestoreAtAMediaRequestStopsAndTheWindowEnds() {
    WriteRandomFile(Path("c/src/a.bin"), 1000, 1);
    WriteRandomFile(Path("c/src/big.bin"), 300000, 2);
    QCOMPARE(Tlbx(*env_, {"backup", "B:\\SET", "C:\\src", "--no-compress"}), 0);
    QVERIFY(QFile::remove(Path("vol/SET.002")));
    QSignalSpy destroyed(main_.get(), &MainWindow::Destroyed);
    ModalDriver driver;
    driver.On("restore", [this](QWidget* d) {
      Control<QLineEdit>(d, 529)->setText("B:\\SET");
      Control<QLineEdit>(d, 530)->setText(Path("c/out"));
      QAbstractButton* ok = Control<QAbstractButton>(d, 1);
      QTimer::singleShot(0, ok, [ok] { ok->click(); });
    });
    int requests = 0;
    driver.On("mediaset", [&](QWidget* d) {
      ++requests;
      raise(SIGTERM);
      RejectLater(d);
    });
    main_->Command(121);
    QTRY_COMPARE_WITH_TIMEOUT(destroyed.count(), 1, 60000);
    QCOMPARE(requests, 1);
    QVERIFY(QFileInfo::exists(Path("c/out/src/a.bin")));
    QVERIFY(!QFileInfo::exists(Path("c/out/src/big.bin")));
    QDirIterator it(Path("c/out"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      QVERIFY2(!QFileInfo(file).fileName().startsWith(".TLBX"), qPrintable(file));
    }
    const QStringList shown = InfoLines();
    QVERIFY2(!shown.isEmpty() && shown.last() == MsgText(kMsgRunStopped), qPrintable(shown.join('\n')));
    // mediaset, then nothing more: no box about the stop, no 2079.
    QCOMPARE(driver.Seen(), (QStringList{"restore", "mediaset"}));
  }

  // The stop question is open when TERM comes: closing it is a Yes.
  void aStopQuestionOpenWhenTheSignalComesIsAnsweredYes() {
    WriteRandomFile(Path("c/src/big.bin"), 500000, 3);
    QCOMPARE(Tlbx(*env_, {"backup", "B:\\SET", "C:\\src", "--no-compress"}), 0);
    // Volume 2 comes back at its request, so the request waits for it.
    QVERIFY(QFile::rename(Path("vol/SET.002"), Path("SET.002")));
    QSignalSpy destroyed(main_.get(), &MainWindow::Destroyed);
    ModalDriver driver;
    driver.On("restore", [this](QWidget* d) {
      Control<QLineEdit>(d, 529)->setText("B:\\SET");
      Control<QLineEdit>(d, 530)->setText(Path("c/out"));
      QAbstractButton* ok = Control<QAbstractButton>(d, 1);
      QTimer::singleShot(0, ok, [ok] { ok->click(); });
    });
    // As the status dialog's Cancel would: the copy then asks 2111.
    driver.On("mediaset", [this](QWidget* d) {
      QFile::rename(Path("SET.002"), Path("vol/SET.002"));
      LoadAbortRequest.store(1);
      ClickId(d, 1);
    });
    QStringList asked;
    driver.On("msgbox", [&](QWidget* d) {
      for (QLabel* label : d->findChildren<QLabel*>())
        if (!label->text().isEmpty()) asked << label->text();
      raise(SIGTERM);
      RejectLater(d);
    });
    main_->Command(121);
    QTRY_VERIFY2_WITH_TIMEOUT(destroyed.count() == 1, qPrintable(driver.Seen().join(' ')), 60000);
    QCOMPARE(asked, QStringList{MsgText(kMsgStopRestore)});
    QVERIFY(!QFileInfo::exists(Path("c/out/src/big.bin")));
    const QStringList shown = InfoLines();
    QVERIFY2(!shown.isEmpty() && shown.last() == MsgText(kMsgRunStopped), qPrintable(shown.join('\n')));
  }
};

QTEST_MAIN(EndSignalsTest)
#include "end_signals_test.moc"
