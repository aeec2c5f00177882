/*
 * Checks ShowMessageBox, the layout of MessageBoxDialog and the wait note. Tests that show a box
 * queue a handler with OnNextModal before the blocking call, while the layout tests only construct
 * the dialog and read its sizes. In the box, control 720 is the icon, 721 the text, 722 the first
 * button and 723 the second. The queue and log of MessageBoxAnswers, the system box setting and
 * the note are shared by all tests, so init and cleanup reset them.
 */
#include <QLabel>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include "desktop/common/dialog_template.h"
#include "desktop/common/message_box_dialog.h"
#include "desktop/common/wait_note_dialog.h"
#include "settings/settings.h"
#include "shell/run_services.h"
#include "tests/desktop/window_test_fixture.h"

class MessageBoxTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    // An answer left in the queue would be given without a box, and the next test's handler would
    // never run.
    MessageBoxAnswers::Clear();
    UseSystemMessageBox = 0;
  }
  void cleanup() {
    UseSystemMessageBox = 0;
    WaitNoteOff();
  }

  // A box with a single button uses 723 and hides 722, so the OK rows press 723. Esc counts as the
  // second button: IDNO for yes/no, IDOK for the rest.
  void buttonsAndEscByMode_data() {
    QTest::addColumn<uint>("style");
    QTest::addColumn<int>("press");  // 722, 723, or 0 for Esc
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << uint(MB_YESNO | MB_ICONQUESTION) << 722 << IDYES;
    QTest::newRow("no") << uint(MB_YESNO | MB_ICONQUESTION) << 723 << IDNO;
    QTest::newRow("yes/no Esc") << uint(MB_YESNO | MB_ICONQUESTION) << 0 << IDNO;
    QTest::newRow("ok") << uint(MB_OK | MB_ICONHAND) << 723 << IDOK;
    QTest::newRow("ok Esc") << uint(MB_OK | MB_ICONEXCLAMATION) << 0 << IDOK;
    // MB_OK is 0, so an icon flag alone already means a box with one OK button.
    QTest::newRow("info Esc") << uint(MB_ICONINFORMATION) << 0 << IDOK;
  }
  void buttonsAndEscByMode() {
    QFETCH(uint, style);
    QFETCH(int, press);
    QFETCH(int, answer);
    QString title, text, first, second;
    // Both start at the value an OK row rejects, so a handler that did not run cannot pass there.
    bool firstVisible = true, hasIcon = false;
    OnNextModal([&](QWidget* box) {
      title = box->windowTitle();
      text = Control<QLabel>(box, 721)->text();
      hasIcon = !Control<QLabel>(box, 720)->pixmap().isNull();
      firstVisible = Control<QPushButton>(box, 722)->isVisible();
      first = Control<QPushButton>(box, 722)->text();
      second = Control<QPushButton>(box, 723)->text();
      if (press) QTest::mouseClick(Control<QPushButton>(box, press), Qt::LeftButton);
      else QTest::keyClick(box, Qt::Key_Escape);
    });
    QCOMPARE(ShowMessageBox(nullptr, msg(79), kBoxTitle, style), answer);
    QCOMPARE(title, Utf8("Tallybox for Win32"));
    QCOMPARE(text, Utf8("Tallybox を終了しますか？"));
    QVERIFY(hasIcon);
    // The button bits and icon bits do not overlap: MB_YESNO is 4, so the question style 0x24
    // gives 4 here and MB_ICONHAND, 0x10, gives 0.
    if (style & MB_YESNO) {
      QVERIFY(firstVisible);
      QCOMPARE(first, Utf8("はい"));
      QCOMPARE(second, Utf8("いいえ"));
    } else {
      QVERIFY(!firstVisible);
      QCOMPARE(second, Utf8("確認"));
    }
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t(1));
    QCOMPARE(MessageBoxAnswers::Asked()[0].answer, answer);
  }

  void noIconForOtherStyles() {
    // Starts true so that the check passes only if the handler has run and found no pixmap.
    bool hasIcon = true;
    OnNextModal([&](QWidget* box) {
      hasIcon = !Control<QLabel>(box, 720)->pixmap().isNull();
      QTest::keyClick(box, Qt::Key_Escape);
    });
    QCOMPARE(ShowMessageBox(nullptr, "x", kBoxTitle, MB_OK), IDOK);
    QVERIFY(!hasIcon);
  }

  void aLongTextMakesTheBoxTallerInsteadOfBeingCut() {
    const std::string shortText = msg(79);
    char longText[1024];
    // The path alone has 3 + 40 + 1 + 60 + 1 + 100 = 205 characters, far more than one line of the
    // label holds.
    std::snprintf(longText, sizeof longText, msg(54),
                  ("C:\\" + std::string(40, 'D') + "\\" + std::string(60, 'E') + "\\" + std::string(100, 'F')).c_str());
    // Neither box is shown: the constructor already settles the layout, so heights and positions
    // can be read at once.
    MessageBoxDialog small(nullptr, shortText.c_str(), kBoxTitle, MB_OK);
    MessageBoxDialog tall(nullptr, longText, kBoxTitle, MB_YESNO | MB_ICONQUESTION);
    QLabel* text = Control<QLabel>(&tall, 721);
    QVERIFY(tall.height() > small.height());
    // heightForWidth gives the height the wrapped text needs at the label's present width; a
    // smaller label would cut the last lines.
    QVERIFY(text->height() >= text->heightForWidth(text->width()));
    // The buttons have to move down with the text, or a tall label would cover them.
    QVERIFY(Control<QPushButton>(&tall, 722)->y() >= text->geometry().bottom());
    // U+200B, the zero-width space, gives the label places to break a long name. With these
    // removed, the text must equal the input, so nothing else was added or lost.
    QCOMPARE(text->text().remove(QChar(0x200B)), AnsiAsQt(longText));
  }

  void everyCharacterOfALongNameShows() {
    // One long run without a blank or a backslash to break at, and a long
    // path: each line fits the label's width, every line within its height.
    for (const std::string& name : {"C:\\" + std::string(220, 'F') + ".txt",
                                    "C:\\" + std::string(30, 'D') + "\\" + std::string(90, 'E') + "\\x.bin"}) {
      char text[1024];
      std::snprintf(text, sizeof text, msg(54), name.c_str());
      MessageBoxDialog box(nullptr, text, kBoxTitle, MB_YESNO | MB_ICONQUESTION);
      QLabel* label = box.findChild<QLabel*>(QStringLiteral("id_721"));
      // The rectangle is as wide as the label and in effect endless in height. A run that cannot
      // be broken makes the result wider than the label, and too many lines make it higher, so the
      // two checks below catch both kinds of cut.
      const QRect needed = QFontMetrics(label->font())
                               .boundingRect(QRect(0, 0, label->width(), 100000), Qt::TextWordWrap, label->text());
      QVERIFY2(needed.width() <= label->width(), name.c_str());
      QVERIFY2(needed.height() <= label->height(), name.c_str());
      QCOMPARE(label->text().remove(QChar(0x200B)), AnsiAsQt(text));
    }
  }

  void aBoxBesideAnOwnerNearTheScreensEdgeStaysOnTheScreen() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.resize(300, 200);
    // The owner's corner lies 40 pixels from the right edge and 30 from the bottom, so a box
    // placed relative to it would leave the screen unless moved back.
    owner.move(screen.right() - 40, screen.bottom() - 30);
    owner.show();
    MessageBoxDialog box(&owner, msg(54), kBoxTitle, MB_YESNO | MB_ICONQUESTION);
    QVERIFY2(screen.contains(QRect(box.pos(), box.size())),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
    // Beside an owner in the middle it keeps the template's place.
    owner.move(screen.center() - QPoint(150, 100));
    // The owner is 300 by 200, so the offset of 150 and 100 centres it. With room on all sides the
    // box must lie right of and below the owner's corner.
    MessageBoxDialog near(&owner, msg(54), kBoxTitle, MB_YESNO | MB_ICONQUESTION);
    QVERIFY(near.pos().x() > owner.frameGeometry().x() && near.pos().y() > owner.frameGeometry().y());
  }

  void aBoxBelongsToTheActiveModalWindow() {
    QDialog owner;  // stands for MainWindow
    QDialog media(&owner);  // a modal dialog such as MEDIASET
    QWidget* parentOfBox = nullptr;
    bool clickable = false;
    OnNextModal([&](QWidget* modal) {
      OnNextModal([&](QWidget* box) {
        parentOfBox = box->parentWidget();
        clickable = box->isEnabled() && box->isActiveWindow();
        QTest::mouseClick(Control<QPushButton>(box, 722), Qt::LeftButton);
      }, modal);
      // The call names owner although media is the active modal window; the box must still become
      // a child of media. The answer travels out as a dynamic property, to be read after exec
      // returns.
      modal->setProperty("answer", ShowMessageBox(&owner, "?", kBoxTitle, MB_YESNO | MB_ICONQUESTION));
      // Without this media.exec() would go on waiting after the box is gone.
      static_cast<QDialog*>(modal)->accept();
    });
    media.exec();
    QCOMPARE(parentOfBox, &media);
    QVERIFY(clickable);
    QCOMPARE(media.property("answer").toInt(), IDYES);
  }

  void queuedAnswersAreGivenWithoutABox() {
    // Answers are handed out in the order queued. No handler is set here, so a box that did show
    // would block the test.
    MessageBoxAnswers::SetNextAnswer(IDNO);
    MessageBoxAnswers::SetNextAnswer(IDOK);
    QCOMPARE(ShowMessageBox(nullptr, msg(79), kBoxTitle, MB_YESNO | MB_ICONQUESTION), IDNO);
    QCOMPARE(ShowMessageBox(nullptr, msg(38), kBoxTitle, MB_ICONINFORMATION), IDOK);
    QCOMPARE(MessageBoxAnswers::PendingAnswers(), size_t(0));
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t(2));
    QCOMPARE(MessageBoxAnswers::Asked()[1].text, std::string(msg(38)));
    QCOMPARE(MessageBoxAnswers::Asked()[1].style, uint32_t(MB_ICONINFORMATION));
  }

  void theSystemBoxWhenTheSettingIsOn_data() {
    QTest::addColumn<uint>("style");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << uint(MB_YESNO | MB_ICONQUESTION) << false << IDYES;
    // A QMessageBox without a Cancel button takes its only No button as the escape button, hence
    // IDNO.
    QTest::newRow("Esc") << uint(MB_YESNO | MB_ICONQUESTION) << true << IDNO;
    QTest::newRow("ok") << uint(MB_ICONHAND) << false << IDOK;
  }
  void theSystemBoxWhenTheSettingIsOn() {
    QFETCH(uint, style);
    QFETCH(bool, escape);
    QFETCH(int, answer);
    UseSystemMessageBox = 1;
    bool systemBox = false;
    QString text;
    OnNextModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      systemBox = box != nullptr;
      // A box of the wrong kind is closed all the same, so the call returns and the systemBox
      // check can fail instead of the test hanging.
      if (!box) return static_cast<QDialog*>(w)->reject();
      text = box->text();
      if (escape) QTest::keyClick(box, Qt::Key_Escape);
      else box->button((style & MB_YESNO) ? QMessageBox::Yes : QMessageBox::Ok)->click();
    });
    QCOMPARE(ShowMessageBox(nullptr, msg(35), kBoxTitle, style), answer);
    QVERIFY(systemBox);
    QCOMPARE(text, Utf8("バックアップを中止しますか？"));
  }

  void waitNoteKeepsItsFirstText() {
    QCOMPARE(WaitNoteOn(nullptr, msg(106)), 0);
    WaitNoteDialog* note = CurrentWaitNote();
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->windowTitle(), Utf8("Tallybox for Win32"));
    // A second call while a note is up also returns 0 but keeps both the dialog and the text of
    // msg(106).
    QCOMPARE(WaitNoteOn(nullptr, msg(130)), 0);
    QCOMPARE(CurrentWaitNote(), note);
    QCOMPARE(Control<QLabel>(note, 810)->text(), AnsiAsQt(msg(106)));
    QTest::keyClick(note, Qt::Key_Escape);  // the user cannot close it
    QVERIFY(CurrentWaitNote());
    WaitNoteOff();
    QVERIFY(!CurrentWaitNote());
    // Switching off with no note up is allowed and leaves none.
    WaitNoteOff();
    QVERIFY(!CurrentWaitNote());
  }
};

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
