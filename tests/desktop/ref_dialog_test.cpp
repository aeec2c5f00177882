/*
 * Opens the three reference dialogs (SsRef, PtRef, FileRef) for real and works their controls as a
 * user would. Each test queues a lambda with OnNextModal before the call, because the call blocks
 * until the dialog closes; the lambda copies what the controls show into locals, and the checks
 * follow afterwards. The tests share the folder tree, drive table and current directory set up by
 * init(), and one result buffer that the requests point to.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "desktop/common/dialog_template.h"
#include "desktop/common/fileref_dialog.h"
#include "desktop/common/message_box_dialog.h"
#include "desktop/common/ptref_dialog.h"
#include "desktop/common/ref_dialog_answers.h"
#include "desktop/common/ssref_dialog.h"
#include "platform/drives.h"
#include "platform/path.h"
#include "shell/run_services.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
QStringList Items(QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

std::string Current() {
  char dir[kMaxPath] = "";
  GetCurrentDirectory(kMaxPath, dir);
  return dir;
}

// In these dialogs id 1 confirms and id 2 cancels; the calls then answer 1 and 2.
void Click(QWidget* dialog, int id) { QTest::mouseClick(Control<QPushButton>(dialog, id), Qt::LeftButton); }

// A click on a list line (LBN_SELCHANGE), then the queued refill.
void ChooseLine(QWidget* dialog, int id, const QString& text) {
  QListWidget* list = Control<QListWidget>(dialog, id);
  const auto found = list->findItems(text, Qt::MatchExactly);
  // A missing line fails the test but returns from this helper only; the calling lambda goes on
  // with its next step.
  QVERIFY2(!found.isEmpty(), qPrintable(text));
  list->setCurrentItem(found.first());
  // Without this the caller would still read the lines from before the refill.
  QCoreApplication::processEvents();
}

}  // namespace

class RefDialogTest : public QObject {
  Q_OBJECT
 private:
  TempRoot* root_ = nullptr;
  // Requests hold a pointer into this buffer, so it lives in the test object and outlasts the
  // dialog call.
  char result_[kMaxPath] = "";
  RefRequest Request(int mode, const char* mask) {
    // Emptied for each request, so text found after the call was written by that call.
    result_[0] = '\0';
    RefRequest r;
    r.mode = mode;
    r.mask = mask;
    r.result = result_;
    return r;
  }

 private slots:
  // Runs before every test function and every data row, so a directory change made by one dialog
  // can't reach the next test.
  void init() {
    root_ = new TempRoot;
    root_->Folder("c/DATA/SUB");
    root_->Folder("c/MY.DIR");
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(root_->Path("c/DATA/BACKUP.001")).open(QIODevice::WriteOnly);
    QFile(root_->Path("c/DATA/OTHER.TXT")).open(QIODevice::WriteOnly);
    root_->Folder("floppy");
    // Must come before SetCurrentDirectory, since C:\DATA exists only through this table.
    SetDriveTable({Drive{'C', root_->Folder("c"), false, 0}, Drive{'A', root_->Folder("floppy"), true, 0}});
    QVERIFY(SetCurrentDirectory("C:\\DATA"));
    MessageBoxAnswers::Clear();
    RefDialogAnswers::Clear();
  }
  void cleanup() { delete root_; }

  // Mode 1 answers without the extension: BACKUP.001 is chosen and C:\DATA\BACKUP comes back.
  // OTHER.TXT is in the same folder and must be kept out by the mask.
  void ssrefListsAndAnswersWithoutTheExtension() {
    QStringList files, dirs, drives;
    QString mask, dir, name, title;
    OnNextModal([&](QWidget* d) {
      title = d->windowTitle();
      files = Items(Control<QListWidget>(d, 511));
      dirs = Items(Control<QListWidget>(d, 512));
      QComboBox* drive = Control<QComboBox>(d, 510);
      for (int i = 0; i < drive->count(); ++i) drives << drive->itemText(i);
      // The selected drive goes in as one extra last item, which is why [-C-] appears twice in the
      // expected list.
      drives << drive->currentText();
      mask = Control<QLabel>(d, 514)->text();
      dir = Control<QLabel>(d, 515)->text();
      ChooseLine(d, 511, "BACKUP.001");
      name = Control<QLineEdit>(d, 513)->text();
      Click(d, 1);
    });
    RefRequest r = Request(1, "*.001");
    QCOMPARE(SsRef(nullptr, r), 1);
    QCOMPARE(title, Utf8("ファイル参照"));
    QCOMPARE(files, QStringList{"BACKUP.001"});
    QCOMPARE(dirs, (QStringList{"[..]", "[SUB]"}));
    QCOMPARE(drives, (QStringList{"[-A-]", "[-C-]", "[-Z-]", "[-C-]"}));
    QCOMPARE(mask, Utf8("*.001"));
    QCOMPARE(dir, Utf8("C:\\DATA"));
    QCOMPARE(name, Utf8("BACKUP.001"));
    QCOMPARE(std::string(result_), std::string("C:\\DATA\\BACKUP"));
  }

  // Mode 0 keeps the extension. Row 0 is BACKUP.001, the one file that fits the mask, and the
  // double click closes the dialog without a button.
  void ssrefDoubleClickConfirms() {
    OnNextModal([&](QWidget* d) {
      QListWidget* list = Control<QListWidget>(d, 511);
      emit list->itemDoubleClicked(list->item(0));
    });
    RefRequest r = Request(0, "*.001");
    QCOMPARE(SsRef(nullptr, r), 1);
    QCOMPARE(std::string(result_), std::string("C:\\DATA\\BACKUP.001"));
  }

  void ssrefNavigatesAndStaysWhereTheUserWent() {
    QStringList afterParent, afterMy;
    QString dirShown;
    OnNextModal([&](QWidget* d) {
      ChooseLine(d, 512, "[..]");
      afterParent = Items(Control<QListWidget>(d, 512));
      // This line exists only after the step to the root has refilled the list; from C:\DATA only
      // [..] and [SUB] are offered.
      ChooseLine(d, 512, "[MY.DIR]");
      afterMy = Items(Control<QListWidget>(d, 511));
      dirShown = Control<QLabel>(d, 515)->text();
      Control<QLineEdit>(d, 513)->setText("FOO");
      Click(d, 1);
    });
    RefRequest r = Request(1, "*.001");
    QCOMPARE(SsRef(nullptr, r), 1);
    QCOMPARE(afterParent, (QStringList{"[DATA]", "[MY.DIR]"}));  // a root lists no parent
    QCOMPARE(afterMy, QStringList{});
    QCOMPARE(dirShown, Utf8("C:\\MY.DIR"));
    // The directory's dot stays: only a name's extension is cut.
    QCOMPARE(std::string(result_), std::string("C:\\MY.DIR\\FOO"));
    QCOMPARE(Current(), std::string("C:\\MY.DIR"));
  }

  void aDriveThatCannotBeEnteredSnapsBack() {
    QString selected;
    OnNextModal([&](QWidget* d) {
      QComboBox* drive = Control<QComboBox>(d, 510);
      const int a = drive->findText("[-A-]");
      drive->setCurrentIndex(a);
      // setCurrentIndex() alone doesn't emit activated(), which Qt keeps for a choice made by the
      // user, so the test emits it.
      emit drive->activated(a);
      selected = drive->currentText();
      Click(d, 2);
    });
    RefRequest r = Request(1, "*.001");
    QCOMPARE(SsRef(nullptr, r), 2);
    QCOMPARE(selected, Utf8("[-C-]"));
    QCOMPARE(Current(), std::string("C:\\DATA"));
    QVERIFY(MessageBoxAnswers::Asked().empty());  // no error box
  }

  void refusalsKeepTheDialogOpen_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("message");
    QTest::newRow("empty") << QString() << 7;
    QTest::newRow("260 bytes") << QString(252, 'n') << 141;
    QTest::newRow("not in the code page") << Utf8("\u2603.001") << 147;
  }
  void refusalsKeepTheDialogOpen() {
    QFETCH(QString, typed);
    QFETCH(int, message);
    bool stillOpen = false;
    // Queued before the dialog opens, so the message box is answered at once and the click on 1
    // returns to the lambda.
    MessageBoxAnswers::SetNextAnswer(IDOK);
    OnNextModal([&](QWidget* d) {
      Control<QLineEdit>(d, 513)->setText(typed);
      Click(d, 1);
      stillOpen = d->isVisible();
      // The refusal left the dialog open; cancelling it ends the blocked call, hence the answer 2
      // below.
      Click(d, 2);
    });
    RefRequest r = Request(1, "*.001");
    QCOMPARE(SsRef(nullptr, r), 2);
    QVERIFY(stillOpen);
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t(1));
    const MessageBoxAnswers::Box& box = MessageBoxAnswers::Asked()[0];
    QCOMPARE(box.style, uint32_t(MB_ICONEXCLAMATION));
    // This message names the character it refuses, so only the code point is looked for; the
    // others must match their whole text.
    if (message == 147) QVERIFY(box.text.find("U+2603") != std::string::npos);
    else QCOMPARE(box.text, std::string(msg(message)));
  }

  // The field shows the directory without a trailing backslash, while the answer carries one.
  void ptrefAnswersTheCurrentDirectory() {
    QString shown;
    OnNextModal([&](QWidget* d) {
      QCOMPARE(d->windowTitle(), Utf8("ディレクトリ参照"));
      ChooseLine(d, 500, "[SUB]");
      shown = Control<QLineEdit>(d, 502)->text();
      Click(d, 1);
    });
    RefRequest r = Request(0, nullptr);
    QCOMPARE(PtRef(nullptr, r), 1);
    QCOMPARE(shown, Utf8("C:\\DATA\\SUB"));
    QCOMPARE(std::string(result_), std::string("C:\\DATA\\SUB\\"));
  }

  // From C:\DATA the typed ..\NEW becomes C:\NEW\. init() makes no such folder, so it need not
  // exist beforehand.
  void ptrefTakesATypedPathRelativeToTheCurrentDirectory() {
    OnNextModal([&](QWidget* d) {
      Control<QLineEdit>(d, 502)->setText("..\\NEW");
      Click(d, 1);
    });
    RefRequest r = Request(0, nullptr);
    QCOMPARE(PtRef(nullptr, r), 1);
    QCOMPARE(std::string(result_), std::string("C:\\NEW\\"));
  }

  void filerefTitleInitialNameAndBrowse() {
    QString title, initial, dir, browsed;
    OnNextModal([&](QWidget* d) {
      title = d->windowTitle();
      initial = Control<QLineEdit>(d, 801)->text();
      dir = Control<QLabel>(d, 802)->text();
      // Has to be queued before the click on 800, which takes this answer and puts it into field
      // 801.
      RefDialogAnswers::SetNextAnswer(1, "C:\\DATA\\BACKUP");  // the SSREF behind 800
      Click(d, 800);
      browsed = Control<QLineEdit>(d, 801)->text();
      Control<QLineEdit>(d, 801)->setText("LIST.IDX");
      Click(d, 1);
    });
    RefRequest r = Request(0, "*.*");
    r.title = msg(70);
    r.initialName = "OLD.IDX";
    QCOMPARE(FileRef(nullptr, r), 1);
    QCOMPARE(title, Utf8("インデックスリストの保存"));
    QCOMPARE(initial, Utf8("OLD.IDX"));
    QCOMPARE(dir, Utf8("C:\\DATA"));
    QCOMPARE(browsed, Utf8("C:\\DATA\\BACKUP"));
    QCOMPARE(std::string(result_), std::string("LIST.IDX"));  // as typed, no directory
  }

  // Only the dot after the last backslash counts: SET.001 loses its extension and MY.DIR stays
  // whole. D: isn't in the drive table, and the name is accepted all the same.
  void filerefModeOneCutsTheNamesExtension() {
    OnNextModal([&](QWidget* d) {
      Control<QLineEdit>(d, 801)->setText("D:\\MY.DIR\\SET.001");
      Click(d, 1);
    });
    RefRequest r = Request(1, "*.001");
    QCOMPARE(FileRef(nullptr, r), 1);
    QCOMPARE(std::string(result_), std::string("D:\\MY.DIR\\SET"));
  }

  // Request() emptied the buffer, so the empty string shows that a cancelled dialog writes no
  // result.
  void escapeCancels() {
    OnNextModal([&](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
    RefRequest r = Request(0, "*.*");
    QCOMPARE(FileRef(nullptr, r), 2);
    QCOMPARE(std::string(result_), std::string());
  }
};

QTEST_MAIN(RefDialogTest)
#include "ref_dialog_test.moc"
