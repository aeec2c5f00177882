/*
 * Drives the save set dialog of view and test, first called directly with a job of the test's own,
 * then through the main window's commands. The dialog blocks its caller, so a ModalDriver handler
 * is registered before the call and acts from a timer while the dialog is open. Handlers copy what
 * they see into locals, which are checked once the call has returned. The commands work on the
 * global TheViewTestJob, which is reset before each test, and their run goes on in the window's
 * worker after the dialog has closed.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cstring>

#include "desktop/common/dialog_template.h"
#include "desktop/inspect/view_test_dialog.h"
#include "desktop/main/main_window.h"
#include "desktop/main/worker_thread.h"
#include "inspect/view_test_job.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

void Click(QWidget* dialog, int id) { ClickId(dialog, id); }

}  // namespace

class ViewTestDialogTest : public QObject {
  Q_OBJECT
  std::unique_ptr<Environment> env_;
  // Uses the settings and drives of env_, so it is made after it and destroyed before it.
  std::unique_ptr<MainWindow> main_;

  // Enabled commands mark the end of the run, but its thread may still be returning, so the worker
  // is waited for as well. The first wait handles events, which the run needs to reach its end.
  void WaitForEnd() {
    QTRY_VERIFY_WITH_TIMEOUT(main_->CommandsEnabled(), 60000);
    main_->Worker().WaitIdle();
  }

 private slots:
  void init() {
    // Drive C is the folder c below the root, so C:\src is c/src on the host.
    env_ = std::make_unique<Environment>(std::vector<std::string>{"C={root}/c"});
    QDir().mkpath(env_->Root() + "/c/src/sub");
    WriteRandomFile(env_->Root() + "/c/src/one.bin", 3000, 1);
    WriteRandomFile(env_->Root() + "/c/src/sub/two.bin", 5000, 2);
    TheViewTestJob = ViewTestJob{};
    main_ = std::make_unique<MainWindow>();
    main_->show();
  }
  void cleanup() {
    // A test that failed early may leave a run going. It has to end before its window goes. main_
    // is null if init did not get that far.
    if (main_) main_->Worker().WaitIdle();
    main_.reset();
    env_.reset();
  }

  void theDialogShowsTheJobAndStoresOnlyOnTheRunButton() {
    ViewTestJob job{};
    std::strcpy(job.saveSetName, "C:\\SETS\\OLD");
    job.flags = VT_NO_WAIT_FIRST_MEDIUM;
    job.title = "";
    ModalDriver driver;
    QString title, name;
    bool ticked = false;
    driver.On("viewtest", [&](QWidget* d) {
      title = d->windowTitle();
      name = Control<QLineEdit>(d, 582)->text();
      ticked = Control<QCheckBox>(d, 580)->isChecked();
      Control<QLineEdit>(d, 582)->setText("C:\\SETS\\NEW");
      // The job's flag opened the box ticked, so this click clears it. Button 2 then cancels, and
      // neither the new name nor the cleared box may reach the job.
      Click(d, 580);
      Click(d, 2);
    });
    QCOMPARE(ChooseSaveSet(main_.get(), job), 2);
    QCOMPARE(title, QString::fromUtf8("セーブセット 参照"));  // no title in the job: the template's
    QCOMPARE(name, QStringLiteral("C:\\SETS\\OLD"));
    QVERIFY(ticked);
    QCOMPARE(std::string(job.saveSetName), std::string("C:\\SETS\\OLD"));
    QCOMPARE(job.flags, VT_NO_WAIT_FIRST_MEDIUM);

    driver.On("viewtest", [&](QWidget* d) {
      Control<QLineEdit>(d, 582)->setText(env_->Root() + "/c/sets/NEW");
      // The cancelled round left the flag set, so the box opens ticked again and this click clears
      // it, giving flags of 0.
      Click(d, 580);
      Click(d, 1);
    });
    QCOMPARE(ChooseSaveSet(main_.get(), job), 1);
    // The name was typed as a host path below the folder of drive C and is stored as a path on
    // that drive, its case kept.
    QCOMPARE(std::string(job.saveSetName), std::string("C:\\sets\\NEW"));
    QCOMPARE(job.flags, 0u);
  }

  void anEmptyNameKeepsTheDialogOpenAfter2008() {
    ViewTestJob job{};
    ModalDriver driver;
    MessageBoxAnswers::SetNextAnswer(IDOK);
    bool open = false;
    int focused = 0;
    driver.On("viewtest", [&](QWidget* d) {
      // The name is empty, so the run button brings the message box, answered by the IDOK queued
      // above, and the dialog stays open.
      Click(d, 1);
      open = d->isVisible();
      // The dialog's own focus child: the application's is null until the
      // window system has activated the window, which a loaded machine delays.
      focused = d->focusWidget() ? ControlId(d->focusWidget()) : -1;
      // Queued before the browse button is clicked; the name it gives lets the second press of the
      // run button succeed.
      RefDialogAnswers::SetNextAnswer(1, "C:\\SETS\\FROMBROWSE");
      Click(d, 581);
      Click(d, 1);
    });
    QCOMPARE(ChooseSaveSet(main_.get(), job), 1);
    QVERIFY(open);
    QCOMPARE(focused, 582);
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
    QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(msg(kMsgNoSaveSetName)));
    QCOMPARE(std::string(job.saveSetName), std::string("C:\\SETS\\FROMBROWSE"));
  }

  // View and test through their commands on a set made by tlbx: each shows
  // its title and the name the other used last, and runs to 2038.
  void viewAndTestCommandsRunOnTheChosenSet_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("title");
    QTest::newRow("view 120") << 120 << 2039;
    QTest::newRow("view button 205") << 205 << 2039;
    QTest::newRow("test 119") << 119 << 2040;
    QTest::newRow("test button 206") << 206 << 2040;
  }
  void viewAndTestCommandsRunOnTheChosenSet() {
    QFETCH(int, command);
    QFETCH(int, title);
    // tlbx is a process of its own, but it gets the same settings folder and so the same drive C.
    QCOMPARE(Tlbx(*env_, {"backup", "C:\\SETS\\DAY", "C:\\src"}), 0);
    std::strcpy(TheViewTestJob.saveSetName, "C:\\SETS\\DAY");
    ModalDriver driver;
    QString shownTitle, shownName;
    driver.On("viewtest", [&](QWidget* d) {
      shownTitle = d->windowTitle();
      shownName = Control<QLineEdit>(d, 582)->text();
      Click(d, 1);
    });
    main_->Command(command);
    WaitForEnd();
    // The rows give numbers 2000 above the index in the message table: 2039 is message 39.
    QCOMPARE(shownTitle, MsgText(title - 2000));
    QCOMPARE(shownName, QStringLiteral("C:\\SETS\\DAY"));
    const QStringList lines = InfoLines();
    QVERIFY2(!lines.isEmpty() && lines.last() == MsgText(kMsgRunDone), qPrintable(lines.join('\n')));
    // Asked of the view only. two.bin lies in sub, so its name shows that the listing goes below
    // the top folder.
    if (title == 2039) QVERIFY2(lines.join('\n').contains("two.bin"), qPrintable(lines.join('\n')));
  }

  void cancelStartsNothing() {
    ModalDriver driver;
    driver.On("viewtest", [](QWidget* d) { Click(d, 2); });
    main_->Command(119);
    QVERIFY(main_->CommandsEnabled());
    QCOMPARE(driver.Seen(), QStringList{"viewtest"});
    QVERIFY(CurrentInfoWindow() == nullptr || InfoLines().isEmpty());
  }
};

QTEST_MAIN(ViewTestDialogTest)
#include "view_test_dialog_test.moc"
