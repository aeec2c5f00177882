// XPATH and XSIZE driven by control id: titles and enabling by kind, the
// stored texts ("@" for subtree rules), the refusals 2021 and 2022, delete,
// and the size window's texts; the menu commands reach them.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "backup/exclusion_rules.h"
#include "desktop/backup/exclusion_rules_dialog.h"
#include "desktop/common/control_id.h"
#include "desktop/main/main_window.h"
#include "platform/path.h"
#include "tests/desktop/clipped_text.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

// The cast gives null when the control is missing or of another class, and callers use the result
// at once, so the id must belong to the dialog that is open.
QAbstractButton* Button(QWidget* d, int id) { return qobject_cast<QAbstractButton*>(FindControl(d, id)); }
QLineEdit* Edit(QWidget* d, int id) { return qobject_cast<QLineEdit*>(FindControl(d, id)); }
QListWidget* List(QWidget* d) { return qobject_cast<QListWidget*>(FindControl(d, 745)); }

// Gives the rows in the order shown, which can differ from the stored order that Texts returns.
QStringList Rows(QWidget* d) {
  QStringList rows;
  for (int i = 0; i < List(d)->count(); ++i) rows << List(d)->item(i)->text();
  return rows;
}

// For the extension kinds 740 is disabled, so the subtree argument has no effect there. Where it
// is enabled it is set on each call, so a tick from an earlier Add does not stay on for the next
// rule.
void Add(QWidget* d, const QString& text, bool subtree = false) {
  Edit(d, 747)->setText(text);
  if (Button(d, 740)->isEnabled()) Button(d, 740)->setChecked(subtree);
  Button(d, 741)->click();
}

// Runs XPATH for the kind; act drives it (the dialog is closed after).
void RunRules(uint16_t kind, const std::function<void(QWidget*)>& act) {
  // The handler has to be registered before EditExclusionRules is called, because that call
  // returns only when the dialog has closed. The click on 1 after act is what closes it, so act
  // itself must leave the dialog open.
  ModalDriver driver;
  driver.On(QStringLiteral("xpath"), [act](QWidget* d) {
    act(d);
    Button(d, 1)->click();
  });
  EditExclusionRules(nullptr, kind);
}

std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (const ExclusionRule& r : ExclusionRuleList.rules) texts.push_back((r.subtree ? "@" : "") + r.text);
  return texts;
}

}  // namespace

class ExclusionDialogsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<Environment> env_;

 private slots:
  void init() {
    env_ = std::make_unique<Environment>(std::vector<std::string>{"C={root}/c"});
    QDir().mkpath(env_->Root() + QStringLiteral("/c/Temp"));
    SetCurrentDirectory("C:\\");
    // The rule list and the two sizes are globals that outlive a dialog, so each test starts them
    // from empty and zero.
    ExclusionRuleList.rules.clear();
    CompressSizeUpper = 0;
    CompressSizeLower = 0;
  }
  void cleanup() {
    ExclusionRuleList.rules.clear();
    // Answers that a test queued but did not use would otherwise be taken by the next one.
    MessageBoxAnswers::Clear();
    RefDialogAnswers::Clear();
    env_.reset();
  }

  void titleLabelsAndEnablingByKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    // pathKind is the expected state of both the subtree box 740 and the reference button 746.
    QTest::addColumn<bool>("pathKind");
    QTest::newRow("save path") << int(XR_SAVE_PATH) << MsgText(kMsgTitleNoSavePaths) << true;
    QTest::newRow("compress path") << int(XR_COMPRESS_PATH) << MsgText(kMsgTitleNoCompressPaths) << true;
    QTest::newRow("save ext") << int(XR_SAVE_EXT) << MsgText(kMsgTitleNoSaveExtensions) << false;
    QTest::newRow("compress ext") << int(XR_COMPRESS_EXT) << MsgText(kMsgTitleNoCompressExtensions) << false;
  }
  void titleLabelsAndEnablingByKind() {
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(bool, pathKind);
    QString shown, label744, label743;
    // deleteEnabled starts at true and controls at 0, values the checks reject, so the test cannot
    // pass if the callback did not run.
    bool subtreeEnabled = true, referenceEnabled = true, deleteEnabled = true;
    QStringList clipped;
    int controls = 0;
    RunRules(uint16_t(kind), [&](QWidget* d) {
      shown = d->windowTitle();
      label744 = qobject_cast<QLabel*>(FindControl(d, 744))->text();
      label743 = qobject_cast<QLabel*>(FindControl(d, 743))->text();
      subtreeEnabled = Button(d, 740)->isEnabled();
      referenceEnabled = Button(d, 746)->isEnabled();
      deleteEnabled = Button(d, 742)->isEnabled();
      clipped = ClippedTexts(d);
      // Adds one for each id found, so the sum reaches 9 only when no control is missing.
      for (int id : {747, 746, 740, 745, 741, 742, 1, 744, 743}) controls += FindControl(d, id) != nullptr;
    });
    QCOMPARE(shown, title);
    QCOMPARE(subtreeEnabled, pathKind);
    QCOMPARE(referenceEnabled, pathKind);
    QVERIFY(!deleteEnabled);
    QCOMPARE(controls, 9);
    if (!pathKind) {
      QCOMPARE(label744, MsgText(kMsgLabelExtensionToSet));
      QCOMPARE(label743, MsgText(kMsgLabelExtensionsSet));
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("; ")));
  }

  // Alt+P and Alt+L focus the field and the list, Alt+T toggles 740;
  // XSIZE: Alt+L and Alt+H move between its fields.
  void accessKeys() {
    int afterP = 0, afterL = 0;
    bool toggled = false;
    RunRules(XR_SAVE_PATH, [&](QWidget* d) {
      // Focus and access keys work only in the active window.
      QApplication::setActiveWindow(d);
      // The list comes first, so that Alt+P has to bring the focus back from 745 to the field.
      QTest::keyClick(d, Qt::Key_L, Qt::AltModifier);
      afterL = ControlId(d->focusWidget());
      QTest::keyClick(d, Qt::Key_P, Qt::AltModifier);
      afterP = ControlId(d->focusWidget());
      QTest::keyClick(d, Qt::Key_T, Qt::AltModifier);
      // An animated click (100 ms), late on a loaded machine.
      for (int waited = 0; waited < 3000 && !Button(d, 740)->isChecked(); waited += 50) QTest::qWait(50);
      toggled = Button(d, 740)->isChecked();
    });
    QCOMPARE(afterL, 745);
    QCOMPARE(afterP, 747);
    QVERIFY(toggled);
    int lower = 0, upper = 0;
    ModalDriver driver;
    driver.On(QStringLiteral("xsize"), [&](QWidget* d) {
      QApplication::setActiveWindow(d);
      QTest::keyClick(d, Qt::Key_L, Qt::AltModifier);
      lower = ControlId(d->focusWidget());
      QTest::keyClick(d, Qt::Key_H, Qt::AltModifier);
      upper = ControlId(d->focusWidget());
      Button(d, 2)->click();
    });
    EditCompressSizes(nullptr);
    QCOMPARE(lower, 751);
    QCOMPARE(upper, 750);
  }

  void pathsAreStoredFullAndLowered() {
    QStringList rows;
    RunRules(XR_SAVE_PATH, [&](QWidget* d) {
      // Stored as c:\temp\, in lower case and with a closing backslash.
      Add(d, QStringLiteral("C:\\Temp"));
      Add(d, env_->Root() + QStringLiteral("/c/Other"), true);  // a host path
      rows = Rows(d);
    });
    // The stored list keeps the order of adding, while the list box sorts by the shown text, where
    // "@" comes before "c".
    QCOMPARE(Texts(), (std::vector<std::string>{"c:\\temp\\", "@c:\\other\\"}));
    QCOMPARE(rows, (QStringList{"@c:\\other\\", "c:\\temp\\"}));  // sorted
    // The same text in any of the four dialogs is refused with 2022.
    MessageBoxAnswers::SetNextAnswer(IDOK);
    RunRules(XR_COMPRESS_PATH, [&](QWidget* d) { Add(d, QStringLiteral("C:\\TEMP\\")); });
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
    QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(msg(kMsgDataExists)));
    // The mask 0xF0 keeps the icon bits of the style and drops the button bits.
    QCOMPARE(MessageBoxAnswers::Asked()[0].style & 0xF0u, uint32_t{MB_ICONEXCLAMATION});
    QCOMPARE(MessageBoxAnswers::Asked()[0].title, std::string(kBoxTitle));
    // Still the two rules from before, so the refused one was not added.
    QCOMPARE(Texts().size(), size_t{2});
  }

  void extensionsGetTheirDotAndAreSharedByBothKinds() {
    RunRules(XR_SAVE_EXT, [&](QWidget* d) {
      // LOG gains a dot and becomes .log, while .Tmp keeps the one it has and is only lowered.
      Add(d, QStringLiteral("LOG"));
      Add(d, QStringLiteral(".Tmp"));
    });
    QCOMPARE(Texts(), (std::vector<std::string>{".log", ".tmp"}));
    // One answer for each refusal to come: first the duplicate .log, then the empty text.
    MessageBoxAnswers::SetNextAnswer(IDOK);
    MessageBoxAnswers::SetNextAnswer(IDOK);
    RunRules(XR_COMPRESS_EXT, [&](QWidget* d) {
      Add(d, QStringLiteral(".log"));
      Add(d, QString());
    });
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{2});
    QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(msg(kMsgDataExists)));
    QCOMPARE(MessageBoxAnswers::Asked()[1].text, std::string(msg(kMsgNoData)));
    QCOMPARE(Texts().size(), size_t{2});
  }

  void deleteRemovesTheSelectedRule() {
    // The last argument is the subtree flag, so this rule is listed as "@c:\a\". The third rule
    // belongs to another kind; it must not appear in this dialog and must survive both deletions.
    AddExclusionRule(XR_SAVE_PATH, "c:\\a\\", 1);
    AddExclusionRule(XR_SAVE_PATH, "c:\\b\\", 0);
    AddExclusionRule(XR_COMPRESS_PATH, "c:\\c\\", 0);
    bool enabledOnFocus = false, enabledAtEnd = true;
    QStringList rows;
    RunRules(XR_SAVE_PATH, [&](QWidget* d) {
      // Focus moves only in an active window; a loaded machine activates it late.
      QVERIFY(QTest::qWaitForWindowActive(d));
      List(d)->setFocus();
      // Focus in the list is enough to enable the button, even with no row selected.
      enabledOnFocus = Button(d, 742)->isEnabled();
      Button(d, 742)->click();  // nothing selected: nothing
      List(d)->setCurrentRow(0);  // "@c:\a\"
      Button(d, 742)->click();
      rows = Rows(d);
      // With the first rule gone, row 0 is now c:\b\. Deleting it empties the list, and that
      // disables the button although the list had been in use.
      List(d)->setCurrentRow(0);
      Button(d, 742)->click();
      enabledAtEnd = Button(d, 742)->isEnabled();
    });
    QVERIFY(enabledOnFocus);
    QCOMPARE(rows, QStringList{QStringLiteral("c:\\b\\")});
    QVERIFY(!enabledAtEnd);
    QCOMPARE(Texts(), std::vector<std::string>{"c:\\c\\"});
  }

  void referenceFillsTheField() {
    RefDialogAnswers::SetNextAnswer(kRefConfirmed, "C:\\Temp\\");
    RunRules(XR_COMPRESS_PATH, [&](QWidget* d) {
      // Button 746 takes the queued answer and puts it in field 747; the next click stores it like
      // typed text, lowered and with its single closing backslash.
      Button(d, 746)->click();
      Button(d, 741)->click();
    });
    QCOMPARE(Texts(), std::vector<std::string>{"c:\\temp\\"});
  }

  void sizeWindow_data() {
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<int>("storedUpper");
    QTest::addColumn<int>("storedLower");
    QTest::newRow("numbers") << "1048576" << "512" << 1048576 << 512;
    // Leading blanks and a sign are accepted and reading stops at the first character that is not
    // a digit, so " -5kb" gives -5 and "+7 " gives 7.
    QTest::newRow("signs, blanks, tails") << " -5kb" << "+7 " << -5 << 7;
    QTest::newRow("no digits") << "abc" << "" << 0 << 0;
    // Values beyond 32 bits stop at the nearest limit instead of wrapping. The lower limit is
    // written as a long long and cast, because 2147483648 alone does not fit an int.
    QTest::newRow("saturated") << "99999999999" << "-99999999999" << 2147483647 << int(-2147483648LL);
  }
  void sizeWindow() {
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QFETCH(int, storedUpper);
    QFETCH(int, storedLower);
    // Starting from values other than zero shows that the fields are filled from the globals, sign
    // included, and that the row without digits really stores 0.
    CompressSizeUpper = 300;
    CompressSizeLower = -4;
    QString shownUpper, shownLower, selected, title;
    int focused = 0;
    QStringList clipped;
    ModalDriver driver;
    driver.On(QStringLiteral("xsize"), [&](QWidget* d) {
      shownUpper = Edit(d, 750)->text();
      shownLower = Edit(d, 751)->text();
      // The upper field opens with the focus and its whole text selected, so typing replaces the
      // old number.
      selected = Edit(d, 750)->selectedText();
      focused = ControlId(d->focusWidget());
      title = d->windowTitle();
      clipped = ClippedTexts(d);
      Edit(d, 750)->setText(upper);
      Edit(d, 751)->setText(lower);
      Button(d, 1)->click();
    });
    QCOMPARE(EditCompressSizes(nullptr), 1);
    QCOMPARE(shownUpper, QStringLiteral("300"));
    QCOMPARE(shownLower, QStringLiteral("-4"));
    QCOMPARE(selected, QStringLiteral("300"));
    QCOMPARE(focused, 750);
    QCOMPARE(title, QStringLiteral("圧縮禁止ファイルサイズの設定"));
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("; ")));
    QCOMPARE(CompressSizeUpper, storedUpper);
    QCOMPARE(CompressSizeLower, storedLower);
  }

  void sizeWindowCancelChangesNothing() {
    CompressSizeUpper = 300;
    ModalDriver driver;
    driver.On(QStringLiteral("xsize"), [&](QWidget* d) {
      Edit(d, 750)->setText(QStringLiteral("1"));
      // Escape ends the window like button 2, and the typed 1 is dropped.
      QTest::keyClick(d, Qt::Key_Escape);
    });
    QCOMPARE(EditCompressSizes(nullptr), 2);
    QCOMPARE(CompressSizeUpper, 300);
  }

  void menuCommandsOpenTheirDialogs() {
    MainWindow main;
    ModalDriver driver;
    QStringList titles;
    driver.On(QStringLiteral("xpath"), [&](QWidget* d) {
      titles << d->windowTitle();
      Button(d, 1)->click();
    });
    driver.On(QStringLiteral("xsize"), [&](QWidget* d) {
      titles << d->windowTitle();
      // Left through 2 so that no sizes are stored; the title is all that is needed here.
      Button(d, 2)->click();
    });
    // Each trigger returns after the driver has closed its dialog, so the titles gather in the
    // order of these ids.
    for (uint32_t id : {115u, 112u, 113u, 126u, 114u}) main.MenuAction(id)->trigger();
    QCOMPARE(titles, (QStringList{MsgText(kMsgTitleNoSavePaths), MsgText(kMsgTitleNoSaveExtensions), QStringLiteral("圧縮禁止ファイルサイズの設定"),
                                  MsgText(kMsgTitleNoCompressPaths), MsgText(kMsgTitleNoCompressExtensions)}));
  }
};

QTEST_MAIN(ExclusionDialogsTest)
#include "exclusion_dialogs_test.moc"
