// The GUI host between a worker and the windows: what a worker reports is
// shown in order before anything it asks, texts are copied at once, posts
// stay after what was queued before them, and the same services work
// directly on the UI thread.
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <cstring>
#include <thread>

#include "desktop/common/control_id.h"
#include "desktop/common/info_window.h"
#include "desktop/common/progress_field.h"
#include "desktop/common/status_dialog.h"
#include "desktop/main/main_window.h"
#include "desktop/main/worker_thread.h"
#include "settings/settings.h"
#include "tests/desktop/window_test_fixture.h"

class GuiHostTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Environment> env_;
  std::unique_ptr<MainWindow> main_;

 private slots:
  void init() {
    env_ = std::make_unique<Environment>();
    main_ = std::make_unique<MainWindow>();
    main_->show();
  }
  void cleanup() {
    main_.reset();
    env_.reset();
  }

  void reportsComeBeforeTheQuestionThatFollows() {
    InfoOpen(main_->Handle());
    SaveStatOpen(main_->Handle());
    ModalDriver driver;
    int linesWhenAsked = -1;
    QString fieldWhenAsked;
    int barWhenAsked = -2;
    driver.On(QStringLiteral("msgbox"), [&](QWidget* box) {
      linesWhenAsked = CurrentInfoWindow()->LineCount();
      StatusDialog* stat = StatusDialogFor(StatDialog::kSave);
      fieldWhenAsked = qobject_cast<QLabel*>(FindControl(stat, 606))->text();
      barWhenAsked = stat->ProgressCanvas()->BarRight();
      qobject_cast<QPushButton*>(FindControl(box, 722))->click();  // はい
    });
    int answer = 0;
    Window main = main_->Handle();
    main_->StartWorker([&answer, main] {
      char reused[64];
      for (int i = 0; i < 300; ++i) {
        std::snprintf(reused, sizeof reused, "line %d", i);
        InfoLine(reused);
        // The host copies the text: the buffer is overwritten at once.
        SaveStatText(606, reused);
        std::strcpy(reused, "overwritten");
        SaveStatProgress(i + 1, 300);
      }
      answer = msgbox(main, msg(35), kBoxTitle, MB_YESNO | MB_ICONQUESTION);
      InfoEnableClose(1);
      SendMessageToMain(main, UM_BACKUPEND);
    });
    QTRY_VERIFY_WITH_TIMEOUT(!main_->Worker().Running(), 20000);
    QCOMPARE(answer, IDYES);
    QCOMPARE(linesWhenAsked, 300);
    QCOMPARE(fieldWhenAsked, QStringLiteral("line 299"));
    QVERIFY(barWhenAsked > 0);
    QCOMPARE(InfoLines().front(), QStringLiteral("line 0"));
    QCOMPARE(InfoLines().back(), QStringLiteral("line 299"));
    QVERIFY(StatusDialogFor(StatDialog::kSave) == nullptr);  // closed by UM_BACKUPEND
    QTRY_VERIFY(FindControl(CurrentInfoWindow(), 1)->isEnabled());
    // Far fewer drains than reports.
    QVERIFY(env_->Host().DrainsPosted() < 300);
  }

  void postedCloseEnableComesAfterTheLinesBeforeIt() {
    InfoOpen(main_->Handle());
    main_->StartWorker([] {
      InfoEnableClose(0);
      for (int i = 0; i < 50; ++i) InfoLine("x");
      InfoEnableClose(1);
    });
    QTRY_VERIFY(!main_->Worker().Running());
    QTRY_VERIFY(FindControl(CurrentInfoWindow(), 1)->isEnabled());
    QCOMPARE(CurrentInfoWindow()->LineCount(), 50);
  }

  // A line naming a host file by its host name shows that name, from a
  // worker and on the UI thread; the log and the back log, in the code
  // page, hold \uXXXX for what the code page lacks, never a look-alike.
  void aUtf8LineShowsTheHostNameAndIsLoggedEscaped() {
    char logName[kMaxPath];
    QVERIFY(FromHostPath((env_->Root() + "/run.log").toStdString(), logName, kMaxPath));
    LogAction = 2;
    std::strcpy(LogName, logName);
    InfoOpen(main_->Handle());
    InfoLogOpen();
    static const char kWave[] = "C:\\names\\\xE3\x80\x9C.txt";  // U+301C
    static const char kCafe[] = "C:\\names\\caf\xC3\xA9.txt";
    main_->StartWorker([] {
      InfoLineUtf8(kWave);
      InfoLine("ansi");
    });
    QTRY_VERIFY(!main_->Worker().Running());
    InfoLineUtf8(kCafe);
    InfoWindow* window = CurrentInfoWindow();
    QTRY_COMPARE(window->LineCount(), 3);
    QCOMPARE(window->Shown(0), QString::fromUtf8(kWave));
    QCOMPARE(window->Shown(1), QStringLiteral("ansi"));
    QCOMPARE(window->Shown(2), QString::fromUtf8(kCafe));
    QCOMPARE(window->Line(0), std::string("C:\\names\\\\u301C.txt"));
    QCOMPARE(window->Line(2), std::string("C:\\names\\caf\\u00E9.txt"));
    InfoLogClose();
    QFile log(env_->Root() + "/run.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), QByteArray("C:\\names\\\\u301C.txt\r\nansi\r\nC:\\names\\caf\\u00E9.txt\r\n"));
    LogAction = 0;
  }

  void servicesActDirectlyOnTheUiThread() {
    // A blocking call to one's own thread would never return.
    InfoOpen(main_->Handle());
    InfoLine("direct");
    QCOMPARE(InfoLines(), QStringList{QStringLiteral("direct")});
    VtStatOpen(main_->Handle());
    VtStatText(0, msg(39));
    QCOMPARE(StatusDialogFor(StatDialog::kVt)->windowTitle(), MsgText(39));
    MessageBoxAnswers::SetNextAnswer(IDNO);
    QCOMPARE(msgbox(main_->Handle(), msg(79), kBoxTitle, MB_YESNO | MB_ICONQUESTION), IDNO);
    SendMessageToMain(main_->Handle(), UM_ENABLECOMMANDS, 0);
    QVERIFY(!main_->CommandsEnabled());
    SendMessageToMain(main_->Handle(), UM_INSPECTEND);
    QVERIFY(main_->CommandsEnabled());
    QVERIFY(StatusDialogFor(StatDialog::kVt) == nullptr);
  }

  void workerAsksWhileTheUiIsInAModalDialog() {
    // A box raised by the worker while another box is up is shown and
    // answered on top of it; then the first box is back.
    ModalDriver driver;
    QStringList seen;
    Window main = main_->Handle();
    driver.On(QStringLiteral("msgbox"), [&](QWidget* box) {
      seen << qobject_cast<QLabel*>(FindControl(box, 721))->text();
      if (seen.size() == 1) {
        main_->StartWorker([main] { msgbox(main, msg(38), kBoxTitle, MB_ICONINFORMATION); });
        return;  // stays up
      }
      QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
    });
    QCOMPARE(msgbox(main_->Handle(), msg(79), kBoxTitle, MB_YESNO | MB_ICONQUESTION), IDNO);
    QCOMPARE(seen, (QStringList{MsgText(79), MsgText(38), MsgText(79)}));
    QTRY_VERIFY(!main_->Worker().Running());
  }
};

QTEST_MAIN(GuiHostTest)
#include "gui_host_test.moc"
