/*
 * Tests the window that lists a run's messages: its buttons, its limit on lines, back-scroll mode,
 * its remembered place and saving its text as a back log. Only one such window exists at a time
 * and it is reached through CurrentInfoWindow, so each test opens it anew and cleanup closes it.
 * For saving, the file name and the box answer are queued before SaveBackLog, which asks for both
 * before it returns. The saved bytes are then read from the host folder that stands for drive C:.
 */
#include <QFontInfo>
#include <QFontMetrics>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include "desktop/common/dialog_template.h"
#include "desktop/common/info_window.h"
#include "desktop/common/message_box_dialog.h"
#include "desktop/common/ref_dialog_answers.h"
#include "desktop/common/window_location.h"
#include "desktop/main/main_window.h"
#include "platform/drives.h"
#include "platform/path.h"
#include "savesets/save_set.h"
#include "settings/config_file.h"
#include "shell/run_services.h"
#include "tests/desktop/window_test_fixture.h"

namespace {
// Numbers the lines by position, so that after trimming the text of a line tells which ones were
// dropped.
std::vector<std::string> Numbered(int from, int count) {
  std::vector<std::string> lines;
  for (int i = from; i < from + count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}
}  // namespace

class InfoWindowTest : public QObject {
  Q_OBJECT
 private:
  TempRoot* root_ = nullptr;
  InfoWindow* Open() {
    InfoWindowOpen(nullptr);
    return CurrentInfoWindow();
  }

 private slots:
  void init() {
    root_ = new TempRoot;
    SetDriveTable({Drive{'C', root_->Folder("c"), false, 0}});
    SetCurrentDirectory("C:\\");
    MessageBoxAnswers::Clear();
    RefDialogAnswers::Clear();
  }
  void cleanup() {
    InfoWindowClose();
    // Carries out deletions still waiting for an event loop, so that no window outlives the folder
    // or reaches into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete root_;
  }

  void opensWithBothButtonsOff() {
    InfoWindow* w = Open();
    QCOMPARE(w->windowTitle(), Utf8("情報表示"));
    QCOMPARE(Control<QPushButton>(w, 1)->text(), Utf8("閉じる(&C)"));
    QCOMPARE(Control<QPushButton>(w, 2)->text(), Utf8("バックスクロール解除(&R)"));
    QVERIFY(!Control<QPushButton>(w, 1)->isEnabled());
    QVERIFY(!Control<QPushButton>(w, 2)->isEnabled());
    QTest::keyClick(w, Qt::Key_Escape);
    QCOMPARE(CurrentInfoWindow(), w);  // only Close closes it
    // Opening again while the window exists gives 0 and keeps the same window.
    QCOMPARE(InfoWindowOpen(nullptr), 0);
    QCOMPARE(CurrentInfoWindow(), w);
  }

  void theListSettlesAt5001Lines_data() {
    QTest::addColumn<bool>("oneByOne");
    QTest::newRow("line by line") << true;
    QTest::newRow("in one drain") << false;
  }
  void theListSettlesAt5001Lines() {
    QFETCH(bool, oneByOne);
    InfoWindow* w = Open();
    const std::vector<std::string> lines = Numbered(0, 5003);
    if (oneByOne) {
      for (const std::string& l : lines) w->AddLine(l.c_str());
    } else {
      // Two batches of 4000 and 1003, so the limit is crossed inside the second.
      w->AddLines(Numbered(0, 4000));
      w->AddLines(Numbered(4000, 1003));
    }
    QCOMPARE(w->LineCount(), 5001);
    QCOMPARE(w->Line(0), std::string("line 2"));
    QCOMPARE(w->Line(5000), std::string("line 5002"));
    w->AddLines(Numbered(9000, 6000));  // more than the cap at once
    QCOMPARE(w->LineCount(), 5001);
    QCOMPARE(w->Line(0), std::string("line 9999"));
    QCOMPARE(w->Line(5000), std::string("line 14999"));
  }

  void backScrollKeepsTheViewUntilItIsLeft() {
    InfoWindow* w = Open();
    w->show();
    w->AddLines(Numbered(0, 300));
    // The view lays out new lines in the event loop, so the scroll bar's range is right only after
    // this.
    QCoreApplication::processEvents();
    QScrollBar* bar = w->List()->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(!w->BackScrolling());
    // A slider action reports itself through actionTriggered, as the user's scrolling does;
    // setValue would not.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);  // the user scrolls up
    QVERIFY(w->BackScrolling());
    QCOMPARE(w->windowTitle(), Utf8("情報表示 [バックスクロール中]"));
    QVERIFY(Control<QPushButton>(w, 2)->isEnabled());
    const int held = bar->value();
    QVERIFY(held < bar->maximum());
    w->AddLines(Numbered(300, 50));
    QCoreApplication::processEvents();
    // New lines make the range longer, but the view must stay at the held position instead of
    // following the end.
    QCOMPARE(bar->value(), held);
    w->Clear();  // clearing does not leave back-scroll mode
    QVERIFY(w->BackScrolling());
    w->AddLines(Numbered(0, 300));
    // Leaving the mode takes the view to the newest line and turns the button off again.
    QTest::mouseClick(Control<QPushButton>(w, 2), Qt::LeftButton);
    QVERIFY(!w->BackScrolling());
    QCOMPARE(w->windowTitle(), Utf8("情報表示"));
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(!Control<QPushButton>(w, 2)->isEnabled());
  }

  void linesAreShownInAFixedPitchSoTheViewsColumnsAlign() {
    InfoWindow* w = Open();
    const QFontMetrics fm(w->List()->font());
    // QFontInfo tells the font really in use, not the one asked for, so a substitute without Mono
    // in its name fails here.
    QVERIFY(QFontInfo(w->List()->font()).family().contains(QStringLiteral("Mono")));
    QCOMPARE(fm.horizontalAdvance(QStringLiteral("iiii")), fm.horizontalAdvance(QStringLiteral("WWWW")));
    // A Japanese character must take exactly two columns, or text after it would not line up.
    QCOMPARE(fm.horizontalAdvance(QStringLiteral("表")), 2 * fm.horizontalAdvance(QStringLiteral("a")));
  }

  // The place is stored on closing and read on the next opening, so both the stored value and a
  // new window are checked.
  void closeDestroysItAndKeepsItsPlace() {
    InfoWindow* w = Open();
    w->move(200, 80);
    const QPoint where = w->pos();
    // The button starts disabled, and a click on it would do nothing.
    w->EnableClose(true);
    QTest::mouseClick(Control<QPushButton>(w, 1), Qt::LeftButton);
    QVERIFY(!CurrentInfoWindow());
    int x = 0, y = 0;
    QVERIFY(LoadLocationValue(kBackLogLocation, &x, &y));
    QCOMPARE(QPoint(x, y), where);
    QCOMPARE(Open()->pos(), where);
  }

  void backLogHoldsTheEnginesBytes() {
    InfoWindow* w = Open();
    // Present beforehand so that the exact comparison below fails if any of its tail is left
    // behind the new text.
    QFile old(root_->Path("c/LOG.TXT"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older and much longer file that is replaced");
    old.close();
    const std::string japanese = msg(38);  // Shift-JIS bytes
    w->AddLine("first");
    w->AddLine(japanese.c_str());
    // An empty line must still be written, as a bare line end; hence the two line ends that close
    // the expected bytes.
    w->AddLine("");
    SetCurrentDirectory("C:\\");
    RefDialogAnswers::SetNextAnswer(1, "C:\\LOG.TXT");
    MessageBoxAnswers::SetNextAnswer(IDOK);
    w->SaveBackLog();
    QFile saved(root_->Path("c/LOG.TXT"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll().toStdString(), "first\r\n" + japanese + "\r\n\r\n");
    QCOMPARE(MessageBoxAnswers::Asked().back().text, std::string(msg(38)));
    QCOMPARE(MessageBoxAnswers::Asked().back().style, uint32_t(MB_ICONINFORMATION));
  }

  // Never over a volume: of a set a run uses, or any file whose header
  // says it is one. A line naming a host file is saved in the code page
  // with \uXXXX, as the log has it.
  void backLogIsNeverSavedOverAVolume() {
    InfoWindow* w = Open();
    w->AddLines({InfoWindow::Utf8Line("caf\xC3\xA9"), "x"});
    // The length is given because the first byte is zero and would otherwise end the array.
    const QByteArray volume("\x00\x02\x01\x00\x00\x00\x00\x00\xFF\xFF\x00\x00", 12);
    QFile v(root_->Path("c/V.001"));
    QVERIFY(v.open(QIODevice::WriteOnly));
    v.write(volume);
    v.close();
    // Fills the global save set by hand, so that C:\SETS\DAY.004 is refused as a volume in use
    // although no such file exists. V.001 is refused by its content.
    std::snprintf(RestoreSaveSet.directory, kMaxPath, "%s", "C:\\SETS\\");
    std::snprintf(RestoreSaveSet.baseName, kMaxPath, "%s", "DAY");
    for (const char* name : {"C:\\V.001", "C:\\SETS\\DAY.004"}) {
      MessageBoxAnswers::Clear();
      RefDialogAnswers::SetNextAnswer(1, name);
      // The refusal brings FILEREF up again and this answer cancels it. That no answer is left
      // over shows that it was asked twice.
      RefDialogAnswers::SetNextAnswer(2);  // FILEREF again: cancelled
      MessageBoxAnswers::SetNextAnswer(IDOK);
      w->SaveBackLog();
      char expected[kMaxPath + 512];
      std::snprintf(expected, sizeof expected, msg(kMsgOutputIsVolume), name);
      QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
      QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(expected));
      QCOMPARE(RefDialogAnswers::PendingAnswers(), size_t{0});
    }
    // The global outlives this test, so it is emptied before the ordinary save below and for later
    // tests.
    RestoreSaveSet = SaveSet{};
    QFile after(root_->Path("c/V.001"));
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), volume);
    QVERIFY(!QFileInfo::exists(root_->Path("c/SETS/DAY.004")));
    MessageBoxAnswers::Clear();
    RefDialogAnswers::SetNextAnswer(1, "C:\\LOG.TXT");
    MessageBoxAnswers::SetNextAnswer(IDOK);
    w->SaveBackLog();
    QFile saved(root_->Path("c/LOG.TXT"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("caf\\u00E9\r\nx\r\n"));
  }

  void backLogFailuresAndCancel() {
    InfoWindow* w = Open();
    w->AddLine("x");
    // The folder does not exist, so the file cannot be created; the error box appears and the
    // window keeps its line.
    RefDialogAnswers::SetNextAnswer(1, "C:\\MISSING\\LOG.TXT");
    MessageBoxAnswers::SetNextAnswer(IDOK);
    w->SaveBackLog();
    QCOMPARE(MessageBoxAnswers::Asked().back().text, std::string(msg(123)));
    QCOMPARE(MessageBoxAnswers::Asked().back().style, uint32_t(MB_ICONHAND));
    QCOMPARE(w->LineCount(), 1);
    const size_t asked = MessageBoxAnswers::Asked().size();
    RefDialogAnswers::SetNextAnswer(2);
    w->SaveBackLog();
    QCOMPARE(MessageBoxAnswers::Asked().size(), asked);  // cancelled: no message
  }

  // Needs the window to be gone, which cleanup ensures; the command must then answer with an error
  // box and not open a window.
  void saveCommandWithoutAWindow() {
    QVERIFY(!CurrentInfoWindow());
    MessageBoxAnswers::SetNextAnswer(IDOK);
    MainWindow main;
    main.Command(134);
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t(1));
    QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(msg(122)));
    QCOMPARE(MessageBoxAnswers::Asked()[0].style, uint32_t(MB_ICONHAND));
  }

  // The directory must come back even when the dialog is cancelled, which is what done(2) does
  // here.
  void theCurrentDirectoryComesBackAfterTheSave() {
    InfoWindow* w = Open();
    root_->Folder("c/WORK");
    root_->Folder("c/ELSE");
    SetCurrentDirectory("C:\\WORK");
    // The file dialog moves elsewhere before it is confirmed.
    QString title;
    OnNextModal([&](QWidget* fileref) {
      title = fileref->windowTitle();
      SetCurrentDirectory("C:\\ELSE");
      static_cast<QDialog*>(fileref)->done(2);
    });
    w->SaveBackLog();
    char dir[kMaxPath];
    GetCurrentDirectory(kMaxPath, dir);
    QCOMPARE(std::string(dir), std::string("C:\\WORK"));
    QCOMPARE(title, Utf8("バックログの保存"));
  }
};

QTEST_MAIN(InfoWindowTest)
#include "info_window_test.moc"
