// The main window alone: menu, accelerators, command table, enabling,
// hints, buttons and their bitmaps, size, exit questions, help and About.
#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <set>

#include "desktop/common/control_id.h"
#include "desktop/main/command_table.h"
#include "desktop/main/main_window.h"
#include "desktop/main/menu_resource.h"
#include "desktop/main/status_line.h"
#include "desktop/main/toolbar_bitmaps.h"
#include "desktop/main/toolbar_button.h"
#include "inspect/index_list.h"
#include "savesets/file_info.h"
#include "settings/settings.h"
#include "shell/message_ids.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

// The menu as it must read: popups as "text{...}", separators as "-",
// entries as "text=id".
QString Describe(const QList<QAction*>& actions) {
  // Popups are described by recursion, so a popup A with an entry B of id 5, a separator and an
  // entry C of id 6 reads "A{B=5|-|C=6}".
  QStringList parts;
  for (QAction* a : actions) {
    if (a->isSeparator()) {
      parts << QStringLiteral("-");
    } else if (a->menu()) {
      parts << a->text() + QLatin1Char('{') + Describe(a->menu()->actions()) + QLatin1Char('}');
    } else {
      parts << a->text() + QLatin1Char('=') + QString::number(ControlId(a));
    }
  }
  return parts.join(QLatin1Char('|'));
}

// Sends the move straight to the widget, so the result does not depend on where the real pointer
// is. The position is in the widget's own coordinates, and no button is held, which makes it a
// hover and not a drag.
void MoveMouse(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

// Needed after a modal dialog closes: shortcuts work only in the active window, so the next key
// would otherwise be lost. A timeout in QTRY_COMPARE records the failure but returns only from
// this function; the calling test goes on.
void Activate(QWidget* window) {
  QTest::qWait(10);
  window->activateWindow();
  QApplication::setActiveWindow(window);
  QTRY_COMPARE(QApplication::activeWindow(), window);
}

}  // namespace

// Each test gets a new environment and window. The window is built after the environment and
// destroyed before it, because it runs on the settings and files found there.
class MainWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Environment> env_;
  std::unique_ptr<MainWindow> main_;
  QList<QUrl> opened_;

 private slots:
  void init() {
    env_ = std::make_unique<Environment>();
    main_ = std::make_unique<MainWindow>();
    opened_.clear();
    // Records help pages instead of starting a browser, and reports success so that the window
    // takes them as opened.
    main_->SetUrlOpenerForTesting([this](const QUrl& url) {
      opened_ << url;
      return true;
    });
    main_->show();
    QApplication::setActiveWindow(main_.get());
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
  }
  void cleanup() {
    main_.reset();
    // The index list is global and outlives the window; a list left by one exit row would make the
    // next row ask about saving.
    IndexListClear();
    env_.reset();
  }

  void titleAndFixedSize() {
    QCOMPARE(main_->windowTitle(), QStringLiteral("Tallybox for Win32"));
    QCOMPARE(main_->minimumSize(), main_->maximumSize());
    // Five buttons in a row from the frame width, the status line below.
    QWidget* client = main_->centralWidget();
    // 400 for the buttons plus 8 and 5, less 6, gives a width of 407.
    QCOMPARE(client->width(), 5 * 80 + 2 * 4 + 5 * 1 - 2 * 3);
    QCOMPARE(client->height(), 48 + 34 + 4);
    for (int id = 203; id <= 207; ++id) {
      // The buttons start at x 4, 84, 164, 244 and 324, without gaps, and end at y 50. The status
      // line begins at 86 - 34 = 52.
      QCOMPARE(main_->Button(id)->geometry(), QRect(4 + (id - 203) * 80, 2, 80, 48));
    }
    QCOMPARE(main_->Status()->geometry(), QRect(0, client->height() - 34, client->width(), 34));
    QCOMPARE(FindControl(main_.get(), kStatusLineId), main_->Status());
  }

  void menuReadsAsTheResource() {
    // Entry texts include the tab and the shortcut label after it, so a changed label fails here
    // as well as a moved entry or a changed id.
    const QString expected = QString::fromUtf8(
        "ｾｰﾌﾞｾｯﾄ(&S){バックアップ(&B)...\tCTRL+B=123|リストア(&R)...\tCTRL+R=121|-|"
        "内容閲覧(&V)...\tCTRL+V=120|-|テスト(&T)...\tCTRL+T=119|-|Tallybox の終了(&X)\tCTRL+X=124}|"
        "設定(&O){保存禁止(&X){パス名の設定(&P)...=115|拡張子の設定(&E)...=112}|"
        "圧縮禁止(&C){ファイルサイズの範囲設定(&R)...=113|パス名の設定(&P)...=126|拡張子の設定(&X)...=114}|-|"
        "保存禁止・圧縮禁止項目設定の保存(&S)...=748|-|"
        "環境設定(&V){動作条件の設定(&A)...=129|バックログの設定(&B)...=131|ディレクトリの設定(&D)...=130}}|"
        "ﾂｰﾙ(&T){インデックスリスト(&I){作成(&C)...=125|読み込み(&L)...=108|保存(&S)...=107|"
        "リンク先セーブセット名の編集(&E)...=106|テキスト化保存(&T)...=105}|"
        "プロシジャ(&P){作成・編集・実行(&C)...=104|読み込み(&L)...=103|保存(&S)...=102}|-|"
        "バックログをファイルへ保存(&S)...=134}|"
        "ﾍﾙﾌﾟ(&H){Tallyboxのヘルプ(&H)\tF1=118|ヘルプの使い方(&U)=117|-|Tallyboxについて(&A)...\tCTRL+A=116}");
    QCOMPARE(Describe(main_->menuBar()->actions()), expected);
  }

  void resourceParsersRefuseBrokenText() {
    QVERIFY(ParseMenuResource(QStringLiteral("POPUP \"a\"\nMENUITEM \"b\", 1\n")).empty());  // no END
    QVERIFY(ParseMenuResource(QStringLiteral("MENUITEM \"b\", 1\n")).empty());  // entry outside a popup
    // A caret with a lower-case letter gives an empty table, while "^Q" below is read as Ctrl+Q.
    QVERIFY(ParseAcceleratorTable(QStringLiteral("\"^b\", 1\n")).empty());
    const auto table = ParseAcceleratorTable(QStringLiteral("\"^Q\", 7\nVK_F2, 9, VIRTKEY\n"));
    QCOMPARE(table.size(), size_t{2});
    QCOMPARE(table[0].key, QKeySequence(QStringLiteral("Ctrl+Q")));
    QCOMPARE(table[1].command, 9u);
  }

  void commandTableHasEveryMenuEntryAndButton() {
    std::set<uint32_t> ids;
    for (const CommandRow& row : CommandTable()) {
      // insert() reports false for an id already in the set, so a duplicate row fails with its
      // number.
      QVERIFY2(ids.insert(row.id).second, qPrintable(QString::number(row.id)));
      QVERIFY(row.handler != nullptr);
    }
    // 26 menu entries and the five buttons make 31.
    QCOMPARE(ids.size(), size_t{31});
    for (uint32_t id : {203u, 204u, 205u, 206u, 207u}) QVERIFY(ids.count(id));
    for (QAction* a : main_->findChildren<QAction*>()) {
      // Popups and separators carry no positive id and need no row in the table.
      if (ControlId(a) > 0) QVERIFY2(ids.count(ControlId(a)), qPrintable(a->text()));
    }
  }

  void acceleratorsReachTheirCommands() {
    ModalDriver driver;
    QString aboutVersion;
    driver.On(QStringLiteral("about"), [&](QWidget* d) {
      aboutVersion = qobject_cast<QLabel*>(FindControl(d, 700))->text();
      qobject_cast<QPushButton*>(FindControl(d, 1))->click();
    });
    // The dialog is modal, so keyClick returns only after the driver's handler has closed it; what
    // it saw can be compared at once.
    QTest::keyClick(main_.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(driver.Seen(), QStringList{QStringLiteral("about")});
    QCOMPARE(aboutVersion, QStringLiteral("Version 1.10.02"));
    Activate(main_.get());

    QTest::keyClick(main_.get(), Qt::Key_F1);
    QCOMPARE(opened_.size(), 1);
    QVERIFY(opened_[0].toLocalFile().endsWith(QStringLiteral("/index.html")));
    QVERIFY(QFileInfo::exists(opened_[0].toLocalFile()));

    main_->Command(117);
    QCOMPARE(opened_.size(), 2);
    QVERIFY(opened_[1].toLocalFile().endsWith(QStringLiteral("/help.html")));
    QVERIFY(QFileInfo::exists(opened_[1].toLocalFile()));

    // Each command opens its dialog (Esc from the driver).
    for (Qt::Key key : {Qt::Key_B, Qt::Key_R, Qt::Key_V, Qt::Key_T}) {
      // The count is taken before each key so that a shortcut opening no dialog, or two, fails at
      // that key.
      const qsizetype seen = driver.Seen().size();
      QTest::keyClick(main_.get(), key, Qt::ControlModifier);
      QCOMPARE(driver.Seen().size(), seen + 1);
      Activate(main_.get());
    }
    // Ctrl+V and Ctrl+T share one dialog, which is why viewtest comes twice.
    QCOMPARE(driver.Seen().mid(driver.Seen().size() - 4),
             (QStringList{QStringLiteral("backup"), QStringLiteral("restore"), QStringLiteral("viewtest"),
                          QStringLiteral("viewtest")}));
    // The answer has to be queued before the key, since the box is asked while the key is being
    // handled. No leaves the window open.
    MessageBoxAnswers::SetNextAnswer(IDNO);
    QTest::keyClick(main_.get(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
    QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(msg(79)));
    QVERIFY(main_->isVisible());
  }

  void disabledCommandsAreInertButHelpWorks() {
    main_->HandleMessage(UM_ENABLECOMMANDS, 0);
    for (int position = 0; position < 3; ++position) {
      QVERIFY(!main_->Popup(position)->menuAction()->isEnabled());
      // findChildren also descends into nested popups, so the entries of submenus are checked too.
      for (QAction* a : main_->Popup(position)->findChildren<QAction*>()) QVERIFY(!a->isEnabled());
    }
    QVERIFY(main_->Popup(3)->menuAction()->isEnabled());
    for (int id = 203; id <= 207; ++id) {
      QVERIFY(!main_->Button(id)->isEnabled());
      // Each button has three bitmaps: id + 1000 normal, id + 1005 pressed, id + 1010 disabled.
      // Button 203 therefore shows 1213 here.
      QCOMPARE(main_->Button(id)->ShownBitmap(), id + 1010);
    }
    ModalDriver driver;
    // A marker text: a command that ran and wrote to the status line would replace it.
    main_->Status()->SetText(QStringLiteral("x"));
    for (Qt::Key key : {Qt::Key_B, Qt::Key_R, Qt::Key_V, Qt::Key_T, Qt::Key_X}) {
      QTest::keyClick(main_.get(), key, Qt::ControlModifier);
    }
    // The menu action, the buttons and close() are tried as well as the keys, because each is a
    // separate way to a command.
    main_->MenuAction(123)->trigger();
    QTest::mouseClick(main_->Button(203), Qt::LeftButton);
    QTest::mouseClick(main_->Button(207), Qt::LeftButton);
    main_->close();
    // Gives anything posted to the event loop time to run before its absence is checked.
    QTest::qWait(50);
    QCOMPARE(main_->Status()->Text(), QStringLiteral("x"));
    QVERIFY(MessageBoxAnswers::Asked().empty());
    QVERIFY(driver.Seen().isEmpty());
    QVERIFY(main_->isVisible());
    // F1 and Ctrl+A belong to the help popup, which stays enabled, so they must still work.
    QTest::keyClick(main_.get(), Qt::Key_F1);
    QCOMPARE(opened_.size(), 1);
    QTest::keyClick(main_.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(driver.Seen(), QStringList{QStringLiteral("about")});
    Activate(main_.get());

    main_->HandleMessage(UM_ENABLECOMMANDS, 1);
    QVERIFY(main_->MenuAction(123)->isEnabled());
    QCOMPARE(main_->Button(203)->ShownBitmap(), 1203);
  }

  void hintFollowsTheMouse() {
    QCOMPARE(main_->Status()->Text(), MsgText(5));
    // Message numbers for buttons 203 to 207 in order; the last one breaks the sequence, so they
    // cannot be computed from the id.
    const int hints[] = {1, 2, 3, 4, 25};
    for (int id = 203; id <= 207; ++id) {
      MoveMouse(main_->Button(id), QPoint(40, 24));
      QCOMPARE(main_->Status()->Text(), MsgText(hints[id - 203]));
    }
    // The same button again changes nothing, even a text set meanwhile.
    main_->Status()->SetText(QStringLiteral("kept"));
    // The loop ended on 207, so this repeats the current button and must not write its hint again.
    main_->HandleMessage(UM_BUTTONHOVER, 207);
    QCOMPARE(main_->Status()->Text(), QStringLiteral("kept"));
    // The buttons end at y 50, so y 60 is outside them and the default hint returns.
    MoveMouse(main_->centralWidget(), QPoint(200, 60));
    QCOMPARE(main_->Status()->Text(), MsgText(5));
  }

  void bitmapsAreDrawnInSixteenColours() {
    // Five buttons in three states take the ids 1203 to 1217; the ids just outside that range give
    // a null image.
    for (int id = 1203; id <= 1217; ++id) {
      const QImage image = ToolbarBitmap(id);
      QCOMPARE(image.size(), QSize(80, 48));
      QVERIFY(image.colorCount() <= 16);
    }
    QVERIFY(ToolbarBitmap(1202).isNull());
    QVERIFY(ToolbarBitmap(1218).isNull());
    for (int b = 203; b <= 207; ++b) {
      QVERIFY(ToolbarBitmap(b + 1000) != ToolbarBitmap(b + 1005));
      QVERIFY(ToolbarBitmap(b + 1000) != ToolbarBitmap(b + 1010));
      // b + 999 is the normal bitmap of the button to the left; 203 has none, as 1202 does not
      // exist.
      if (b > 203) QVERIFY(ToolbarBitmap(b + 1000) != ToolbarBitmap(b + 999));
    }
  }

  void pressedButtonShowsThePressedBitmap() {
    ToolbarButton* button = main_->Button(205);
    // setDown changes only the look: no click follows, so the button's command does not run.
    button->setDown(true);
    QCOMPARE(button->ShownBitmap(), 1210);
    button->setDown(false);
    QCOMPARE(button->ShownBitmap(), 1205);
  }

  // The exit question (79) comes first unless NoExitCheckOnExit is set. The save question (78)
  // follows only if SaveCheckOnExit is set and a list exists. Message 38 appears after a
  // successful save and takes the IDOK.
  void exitQuestions_data() {
    QTest::addColumn<int>("noExitCheck");
    QTest::addColumn<int>("saveCheck");
    QTest::addColumn<bool>("listExists");
    QTest::addColumn<QList<int>>("answers");   // message box answers in order
    QTest::addColumn<int>("refResult");        // FILEREF's result, 0: not asked
    QTest::addColumn<QList<int>>("asked");     // message numbers asked
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");

    QTest::newRow("No keeps running") << 0 << 0 << false << QList<int>{IDNO} << 0 << QList<int>{79} << false << false;
    QTest::newRow("Yes quits") << 0 << 0 << false << QList<int>{IDYES} << 0 << QList<int>{79} << true << false;
    QTest::newRow("no check quits at once") << 1 << 0 << false << QList<int>{} << 0 << QList<int>{} << true << false;
    QTest::newRow("save check without a list") << 0 << 1 << false << QList<int>{IDYES} << 0 << QList<int>{79} << true << false;
    QTest::newRow("list saved") << 1 << 1 << true << QList<int>{IDYES, IDOK} << 1 << QList<int>{78, 38} << true << true;
    // Cancelling FILEREF does not cancel the exit: the window closes and the list is not written.
    QTest::newRow("FILEREF cancelled") << 1 << 1 << true << QList<int>{IDYES} << 2 << QList<int>{78} << true << false;
    QTest::newRow("list not saved") << 0 << 1 << true << QList<int>{IDYES, IDNO} << 0 << QList<int>{79, 78} << true << false;
  }

  void exitQuestions() {
    QFETCH(int, noExitCheck);
    QFETCH(int, saveCheck);
    QFETCH(bool, listExists);
    QFETCH(QList<int>, answers);
    QFETCH(int, refResult);
    QFETCH(QList<int>, asked);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    NoExitCheckOnExit = noExitCheck;
    SaveCheckOnExit = saveCheck;
    if (listExists) {
      IndexListStart("Z:\\SET");
      // One entry is enough to make a list that the save check finds.
      IndexListAppend("Z:\\a.txt", 1, 0, FileInfo{});
    }
    for (int a : answers) MessageBoxAnswers::SetNextAnswer(a);
    char saveTo[kMaxPath];
    // The answer given for FILEREF must be a path in the program's own form, so the host path is
    // converted first.
    QVERIFY(FromHostPath((env_->Root() + QStringLiteral("/saved.idx")).toStdString(), saveTo, sizeof saveTo));
    RefDialogAnswers::Clear();
    if (refResult) RefDialogAnswers::SetNextAnswer(refResult, saveTo);
    QSignalSpy destroyed(main_.get(), &MainWindow::Destroyed);
    main_->Command(124);
    QList<int> seen;
    for (const auto& box : MessageBoxAnswers::Asked()) {
      // Turns each box text back into its message number, keeping the order of the boxes. A text
      // shared by two numbers would add both and fail the comparison.
      for (int n = 0; n < 150; ++n) {
        if (box.text == msg(n)) seen << n;
      }
    }
    QCOMPARE(seen, asked);
    // A queued answer still pending would mean that FILEREF was not opened although the row
    // expects it.
    QCOMPARE(RefDialogAnswers::PendingAnswers(), size_t{0});
    QCOMPARE(main_->isVisible(), !closes);
    QCOMPARE(destroyed.count(), closes ? 1 : 0);
    QCOMPARE(QFileInfo::exists(env_->Root() + QStringLiteral("/saved.idx")), saved);
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
