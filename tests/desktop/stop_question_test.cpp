// The status dialog's Cancel in a real backup on a worker thread, through
// the desktop's run host: the run asks its stop question; No lets it go on
// with Cancel enabled again, Yes stops it.
#include <QFile>
#include <QPushButton>
#include <QtTest>
#include <thread>

#include "backup/backup_command.h"
#include "backup/backup_run.h"
#include "desktop/common/dialog_template.h"
#include "desktop/common/info_window.h"
#include "desktop/common/message_box_dialog.h"
#include "desktop/common/status_dialog.h"
#include "desktop/main/gui_host.h"
#include "desktop/main/main_window.h"
#include "platform/drives.h"
#include "tests/desktop/window_test_fixture.h"

// Each test builds its own main window and host and makes the run through BackupPressingCancel. A
// run that goes on to its end gives 1, a stopped one 2.
class StopQuestionTest : public QObject {
  Q_OBJECT
 private:
  // Owned here: init makes a fresh one before each test and cleanup deletes it.
  TempRoot* root_ = nullptr;

  // Runs a backup of 40 files on a worker; Cancel is pressed as soon as
  // the run enables it. Returns the run's result.
  int BackupPressingCancel(bool* enabledAgain) {
    // The job is a global that both tests fill, so it is reset before the fields are set.
    BackupJob& job = TheBackupJob;
    job = BackupJob{};
    job.flags = BJ_NO_WAIT_FIRST_MEDIUM | BJ_NO_COMPRESS;
    std::snprintf(job.saveSetName, kMaxPath, "C:\\OUT\\SET");
    std::snprintf(job.sourcePath, kMaxPath, "C:\\SRC\\");
    std::snprintf(job.fileMask, kMaxPath, "*.*");
    // 0 is a result neither test expects, so a run that could not be prepared fails the caller's
    // comparison.
    if (PrepareBackupRun(nullptr, job, TheBackupRunRecord) < 1) return 0;
    // Polled here while the worker sets it, hence atomic. result is a plain int and is read only
    // after the join.
    std::atomic<bool> done{false};
    int result = 0;
    std::thread worker([&] {
      result = BackupWorker(&TheBackupRunRecord);
      done = true;
    });
    bool pressed = false;
    *enabledAgain = false;
    // This thread has to keep handling events while the worker runs, since the dialog, the click
    // and the question all live on it.
    while (!done) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      // Looked up anew on each pass, because the dialog may not be open yet or may be gone again.
      StatusDialog* save = StatusDialogFor(StatDialog::kSave);
      if (!save) continue;
      QPushButton* cancel = Control<QPushButton>(save, 516);
      // One press only. After it, an enabled Cancel counts only once a question has been recorded,
      // so the state before the click cannot pass for enabled again.
      if (!pressed && cancel->isEnabled()) {
        QTest::mouseClick(cancel, Qt::LeftButton);
        pressed = true;
      } else if (pressed && MessageBoxAnswers::Asked().size() == 1 && cancel->isEnabled()) {
        *enabledAgain = true;
      }
    }
    worker.join();
    // Delivers what the worker posted shortly before it ended.
    QCoreApplication::processEvents();
    return result;
  }

 private slots:
  void init() {
    root_ = new TempRoot;
    root_->Folder("c/OUT");
    root_->Folder("c/SRC");
    // 40 files of 256 KiB make 10 MiB, stored uncompressed, which gives the press time to land
    // during the run.
    QByteArray block(256 * 1024, 'x');
    for (int i = 0; i < 40; ++i) {
      QFile f(root_->Path(QString("c/SRC/F%1.BIN").arg(i)));
      f.open(QIODevice::WriteOnly);
      f.write(block);
    }
    SetDriveTable({Drive{'C', root_->Folder("c"), false, 0}});
    // The tests check the number and order of the boxes asked, so none may be left from the test
    // before.
    MessageBoxAnswers::Clear();
  }
  void cleanup() {
    StatusDialogClose(StatDialog::kSave);
    InfoWindowClose();
    delete root_;
  }

  void noGoesOnWithCancelEnabledAgain() {
    MainWindow main;  // media requests and end messages go to it
    GuiHost host;
    RunHost* previous = InstallRunHost(&host);
    // Queued before the run, since the question comes up inside BackupPressingCancel.
    MessageBoxAnswers::SetNextAnswer(IDNO);
    bool enabledAgain = false;
    const int result = BackupPressingCancel(&enabledAgain);
    // Put back before the checks: a failing QCOMPARE returns at once, and host is destroyed with
    // this function.
    InstallRunHost(previous);
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t(1));
    QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(msg(35)));
    QCOMPARE(MessageBoxAnswers::Asked()[0].style, uint32_t(MB_YESNO | MB_ICONQUESTION));
    QVERIFY(enabledAgain);
    QCOMPARE(result, 1);
    QCOMPARE(SaveAbortRequest.load(), 0);
  }

  void yesStopsTheRun() {
    MainWindow main;
    GuiHost host;
    RunHost* previous = InstallRunHost(&host);
    MessageBoxAnswers::SetNextAnswer(IDYES);
    // Answers are used in the order they are queued: Yes for the question, then OK for the box
    // that follows.
    MessageBoxAnswers::SetNextAnswer(IDOK);  // 2027
    bool enabledAgain = false;
    const int result = BackupPressingCancel(&enabledAgain);
    InstallRunHost(previous);
    QCOMPARE(result, 2);
    QVERIFY(MessageBoxAnswers::Asked().size() >= 1);
    QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(msg(35)));
  }
};

QTEST_MAIN(StopQuestionTest)
#include "stop_question_test.moc"
