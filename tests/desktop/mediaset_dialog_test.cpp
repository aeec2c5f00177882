/*
 * Drives RunMediaSetDialog with a prepared SaveSet and checks the status, the file name and the
 * messages that come back. The call blocks while a dialog is open, so a test queues its handler
 * with OnNextModal first, and that handler reads the controls and closes the dialog. The drive
 * wait is watched by a plain function in place of the probe sleep; it reports through the globals
 * below. init resets those globals and builds a new root folder with three drives for each test.
 */
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>
#include <cstring>

#include "desktop/common/dialog_template.h"
#include "desktop/common/message_box_dialog.h"
#include "desktop/common/wait_note_dialog.h"
#include "desktop/savesets/mediaset_dialog.h"
#include "platform/drives.h"
#include "savesets/media_dialog.h"
#include "savesets/media_volume.h"
#include "settings/settings.h"
#include "shell/run_services.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

// The set starts value-initialised, and snprintf cuts a longer text at kMaxPath - 1 characters and
// still ends it with a zero.
SaveSet Request(uint32_t purpose, uint32_t volume, const char* directory, const char* baseName) {
  SaveSet s{};
  s.purpose = purpose;
  s.volumeNumber = volume;
  std::snprintf(s.directory, kMaxPath, "%s", directory);
  std::snprintf(s.baseName, kMaxPath, "%s", baseName);
  return s;
}

// Probes of the drive wait: what the user tried meanwhile.
int probes = 0;
// Set only while a test wants the wait watched; while it is null the probe counts but touches no
// widget.
QWidget* mediaDialog = nullptr;
bool continueWasEnabled = false;
bool noteShown = false;

void ProbeWithAClickOnContinue(uint32_t) {
  ++probes;
  if (!mediaDialog) return;
  QPushButton* next = Control<QPushButton>(mediaDialog, 1);
  // The OR keeps one sighting from any probe, so a button enabled for a single moment still fails
  // the test.
  continueWasEnabled = continueWasEnabled || next->isEnabled();
  noteShown = noteShown || CurrentWaitNote() != nullptr;
  // Only the first probe posts a click; otherwise each further probe would queue another one.
  if (probes > 1) return;
  // A click that waits in the queue while the thread is busy.
  const QPointF at = QRectF(next->rect()).center();
  // Posted rather than sent, so the press stays in the queue until an event loop runs. Qt deletes
  // posted events itself, which is why both are made with new.
  QCoreApplication::postEvent(next, new QMouseEvent(QEvent::MouseButtonPress, at, next->mapToGlobal(at),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(next, new QMouseEvent(QEvent::MouseButtonRelease, at, next->mapToGlobal(at),
                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

}  // namespace

class MediaSetDialogTest : public QObject {
  Q_OBJECT
 private:
  TempRoot* root_ = nullptr;
  WindowHost* host_ = nullptr;

 private slots:
  void init() {
    root_ = new TempRoot;
    host_ = new WindowHost;
    ResetMediaState();
    MessageBoxAnswers::Clear();
    BeepOnMediaExchange = 0;
    // B: carries 131072 as its size limit for the test of a medium that is too small; A: is the
    // removable one.
    SetDriveTable({Drive{'C', root_->Folder("c"), false, 0},
                   Drive{'B', root_->Folder("small"), false, 131072},
                   Drive{'A', root_->Folder("floppy"), true, 0}});
    root_->Folder("c/SETS");
    // The temporary QFile creates an empty WEEK.001 and closes it at the end of the statement; a
    // view request needs no more than that here.
    QFile(root_->Path("c/SETS/WEEK.001")).open(QIODevice::WriteOnly);
    SetDriveProbeSleepForTesting(nullptr);
    probes = 0;
    mediaDialog = nullptr;
    continueWasEnabled = false;
    noteShown = false;
  }
  void cleanup() {
    SetDriveProbeSleepForTesting(nullptr);
    WaitNoteOff();
    delete host_;
    delete root_;
  }

  void aReadableVolumeIsTakenWithoutTheDialog() {
    SaveSet s = Request(kPurposeView, 1, "C:\\SETS\\", "WEEK");
    bool shown = false;
    QTimer guard;  // a dialog that showed would otherwise wait forever
    connect(&guard, &QTimer::timeout, [&] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        shown = true;
        static_cast<QDialog*>(w)->reject();
      }
    });
    // The timer repeats every 10 ms but fires only inside an event loop, so a call that returns
    // without a dialog leaves shown false.
    guard.start(10);
    RunMediaSetDialog(nullptr, s);
    QVERIFY(!shown);
    QCOMPARE(s.status, 1u);
    // Directory, base name and the volume number in three digits: volume 1 gives WEEK.001.
    QCOMPARE(std::string(s.fileName), std::string("C:\\SETS\\WEEK.001"));
  }

  void aMissingVolumeAsksWithoutAnErrorThenTakesTheTypedFolder() {
    root_->Folder("c/OTHER");
    QFile(root_->Path("c/OTHER/WEEK.002")).open(QIODevice::WriteOnly);
    SaveSet s = Request(kPurposeView, 2, "C:\\SETS\\", "WEEK");
    QString request, offered, title;
    OnNextModal([&](QWidget* d) {
      title = d->windowTitle();
      request = Control<QLabel>(d, 730)->text();
      offered = Control<QLineEdit>(d, 731)->text();
      QTest::keyClicks(Control<QLineEdit>(d, 731), "");
      // Typed without a closing backslash; the checks below expect it added, both in LastMediaDir
      // and between folder and WEEK.002.
      Control<QLineEdit>(d, 731)->setText("C:\\OTHER");
      QTest::mouseClick(Control<QPushButton>(d, 1), Qt::LeftButton);
    });
    RunMediaSetDialog(nullptr, s);
    QCOMPARE(title, Utf8("メディアの装着"));
    QCOMPARE(request, Utf8("以下のドライブにメディア No.2 をセットしてください。準備ができたら [続ける] ボタンを押してください。"));
    QCOMPARE(offered, Utf8("C:\\SETS\\"));
    // The volume missing from the offered folder leads straight to the dialog, with no message
    // first.
    QVERIFY(MessageBoxAnswers::Asked().empty());
    QCOMPARE(s.status, 1u);
    QCOMPARE(std::string(s.fileName), std::string("C:\\OTHER\\WEEK.002"));
    QCOMPARE(std::string(LastMediaDir), std::string("C:\\OTHER\\"));
  }

  void anErrorBoxStaysAboveTheDialogAndAnswers() {
    SaveSet s = Request(kPurposeBackup, 1, "B:\\", "WEEK");
    QString boxParent;
    bool dialogEnabled = false, controlsEnabled = true, boxEnabled = false;
    QString boxText;
    OnNextModal([&](QWidget* d) {
      // Queued before the click on Continue, because that click does not return until the box has
      // been answered.
      OnNextModal([&, d](QWidget* box) {
        // Any other parent leaves the string empty, and the comparison with "mediaset" fails.
        boxParent = box->parentWidget() == d ? d->objectName() : QString();
        boxText = Control<QLabel>(box, 721)->text();
        boxEnabled = box->isEnabled();
        dialogEnabled = d->isEnabled();
        controlsEnabled = Control<QPushButton>(d, 1)->isEnabled() || Control<QLineEdit>(d, 731)->isEnabled();
        QTest::mouseClick(Control<QPushButton>(box, 723), Qt::LeftButton);
      }, d);
      QTest::mouseClick(Control<QPushButton>(d, 1), Qt::LeftButton);  // 131,072 bytes: too small
      QVERIFY(Control<QPushButton>(d, 1)->isEnabled());              // usable again
      QTest::mouseClick(Control<QPushButton>(d, 2), Qt::LeftButton);
    });
    RunMediaSetDialog(nullptr, s);
    QCOMPARE(boxText, AnsiAsQt(msg(28)));
    QCOMPARE(boxParent, QString("mediaset"));
    QVERIFY(boxEnabled);
    QVERIFY(dialogEnabled);     // the window stays enabled ...
    QVERIFY(!controlsEnabled);  // ... its controls do not
    QCOMPARE(s.status, 2u);
  }

  void escapeCancels() {
    SaveSet s = Request(kPurposeBackup, 2, "C:\\SETS\\", "WEEK");
    OnNextModal([&](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
    RunMediaSetDialog(nullptr, s);
    // Esc ends with the same status 2 as the Cancel button.
    QCOMPARE(s.status, 2u);
  }

  void theDriveWaitCannotBePressedTwice() {
    // A: is removable and has nothing mounted: Continue waits for it.
    SaveSet s = Request(kPurposeBackup, 1, "A:\\", "WEEK");
    SetDriveProbeSleepForTesting(ProbeWithAClickOnContinue);
    MessageBoxAnswers::SetNextAnswer(IDOK);  // 2131 after the wait
    // Left unused when all is well: Asked() then holds one entry. Without it a second wait would
    // open a real box and block the test.
    MessageBoxAnswers::SetNextAnswer(IDOK);  // a second wait's, were there one
    OnNextModal([&](QWidget* d) {
      mediaDialog = d;
      QTest::mouseClick(Control<QPushButton>(d, 1), Qt::LeftButton);
      // Delivers the press and release posted during the wait, while mediaDialog is still set, so
      // a wait they started would be watched as well.
      QCoreApplication::processEvents();  // what the dialog's loop does next
      mediaDialog = nullptr;
      QTest::mouseClick(Control<QPushButton>(d, 2), Qt::LeftButton);
    });
    RunMediaSetDialog(nullptr, s);
    // A full wait makes 15 probes; a second one would raise the count beyond that.
    QCOMPARE(probes, 15);  // one wait, not two
    QVERIFY(!continueWasEnabled);
    QVERIFY(noteShown);
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t(1));
    QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(msg(131)));
    QCOMPARE(s.status, 2u);
  }
};

QTEST_MAIN(MediaSetDialogTest)
#include "mediaset_dialog_test.moc"
