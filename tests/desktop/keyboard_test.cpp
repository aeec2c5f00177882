// Every dialog template under the keyboard alone: for each push button,
// Tab to it (or an arrow key in a message box), press Return, and the
// button pressed is that one and no other; again with Space. A first
// field that opens pre-filled takes what is typed instead of appending to
// it; a list of a reference dialog that takes the focus changes nothing.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <cstring>

#include "backup/backup_job.h"
#include "backup/exclusion_rules.h"
#include "desktop/backup/backup_dialog.h"
#include "desktop/backup/exclusion_rules_dialog.h"
#include "desktop/common/about_dialog.h"
#include "desktop/common/dialog_template.h"
#include "desktop/common/fileref_dialog.h"
#include "desktop/common/how_to_cook_dialog.h"
#include "desktop/common/ptref_dialog.h"
#include "desktop/common/ssref_dialog.h"
#include "desktop/inspect/view_test_dialog.h"
#include "desktop/main/main_window.h"
#include "desktop/main/worker_thread.h"
#include "desktop/procedures/procedure_edit_dialog.h"
#include "desktop/procedures/recipe_title_dialog.h"
#include "desktop/restore/index_list_dialog.h"
#include "desktop/restore/restore_dialog.h"
#include "desktop/savesets/mediaset_dialog.h"
#include "desktop/settings/envdir_dialog.h"
#include "desktop/settings/environ_dialog.h"
#include "desktop/settings/logoption_dialog.h"
#include "inspect/index_list.h"
#include "inspect/view_test_job.h"
#include "procedures/recipe.h"
#include "restore/restore_job.h"
#include "savesets/save_set.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

int IdOf(const QObject* control) {
  const QString name = control->objectName();
  return name.startsWith(QLatin1String("id_")) ? name.mid(3).toInt() : -1;
}

// The push buttons a user can reach: shown and enabled.
QList<QPushButton*> ReachableButtons(QWidget* dialog) {
  QList<QPushButton*> buttons;
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->isVisibleTo(dialog) && b->isEnabled() && b->focusPolicy() & Qt::TabFocus) buttons << b;
  return buttons;
}

// Runs act from the event loop, after the handler that posts it returns:
// a modal driver answers nothing while one of its handlers runs.
void Later(QWidget* dialog, std::function<void()> act) {
  QTimer::singleShot(0, dialog, std::move(act));
}

// The dialog as the active window with its first focus given.
void Activate(QWidget* dialog) {
  dialog->activateWindow();
  QApplication::setActiveWindow(dialog);
  if (!QTest::qWaitForWindowActive(dialog, 3000)) qWarning("%s did not become active", qPrintable(dialog->objectName()));
  QApplication::processEvents();
}

// Where the keys go: the focused control, else the window's own focus.
QWidget* KeyTarget(QWidget* dialog) {
  if (QWidget* focus = QApplication::focusWidget()) return focus;
  return dialog->focusWidget() ? dialog->focusWidget() : dialog;
}

// Moves the focus with the key until it is on target; false when a whole
// round of the dialog's controls never reached it.
bool MoveFocusTo(QWidget* dialog, QWidget* target, Qt::Key key) {
  for (int i = 0; i < 64; ++i) {
    if (QApplication::focusWidget() == target) return true;
    QTest::keyClick(KeyTarget(dialog), key);
  }
  return QApplication::focusWidget() == target;
}

// One dialog template: how to open it (the function returns the dialog's
// result) and the name its window carries.
struct Template {
  const char* name;
  std::function<int()> open;
  Qt::Key move = Qt::Key_Tab;
  int cancelled = 2;  // its result for ｷｬﾝｾﾙ (id 2); 0: it has none
};

// What pressing one button with one key did.
struct Pressed {
  bool opened = false;
  bool reached = false;
  QList<int> clicked;  // ids of the buttons whose clicked signal came
  int result = -99;
};

}  // namespace

class KeyboardTest : public QObject {
  Q_OBJECT
  std::unique_ptr<Environment> env_;
  std::unique_ptr<MainWindow> main_;
  BackupJob backupJob_{};
  RestoreJob restoreJob_{};
  ViewTestJob viewJob_{};
  Recipe recipe_{};
  SaveSet mediaSet_{};
  char refResult_[kMaxPath] = "";
  RefRequest refRequest_{};

  RefRequest& Request(const char* mask) {
    refResult_[0] = '\0';
    refRequest_ = RefRequest{};
    refRequest_.mode = 1;
    refRequest_.mask = mask;
    refRequest_.result = refResult_;
    refRequest_.initialName = "C:\\data\\f1.bin";
    return refRequest_;
  }

  std::vector<Template> Templates() {
    return {
        {"msgbox", [] { return ShowMessageBox(nullptr, msg(54), kBoxTitle, MB_YESNO | MB_ICONQUESTION); },
         Qt::Key_Right},
        {"msgbox", [] { return ShowMessageBox(nullptr, msg(38), kBoxTitle, MB_ICONINFORMATION); }, Qt::Key_Right},
        {"about", [this] { return ShowAboutBox(main_.get()); }},
        {"howtocook", [this] { return ShowHowToCook(main_.get()); }, Qt::Key_Tab, -1},
        {"ssref", [this] { return SsRef(main_.get(), Request("*.001")); }},
        {"ptref", [this] { return PtRef(main_.get(), Request("*.*")); }},
        {"fileref", [this] { return FileRef(main_.get(), Request("*.*")); }},
        {"viewtest",
         [this] {
           viewJob_ = ViewTestJob{};
           viewJob_.title = "";
           std::strcpy(viewJob_.saveSetName, "C:\\SETS\\OLD");
           return ChooseSaveSet(main_.get(), viewJob_);
         }},
        {"backup",
         [this] {
           backupJob_ = BackupJob{};
           return EditBackupJob(main_.get(), backupJob_);
         }},
        {"xpath", [this] { EditExclusionRules(main_.get(), XR_SAVE_PATH); return 0; }, Qt::Key_Tab, 0},
        {"xpath", [this] { EditExclusionRules(main_.get(), XR_SAVE_EXT); return 0; }, Qt::Key_Tab, 0},
        {"xsize", [this] { return EditCompressSizes(main_.get()); }},
        {"restore",
         [this] {
           restoreJob_ = RestoreJob{};
           return RestoreDialog(main_.get(), restoreJob_);
         }},
        {"indexlist",
         [] {
           IndexListStart("C:\\SETS\\MONDAY");
           FileInfo info{};
           info.attributes = 0x20;
           IndexListAppend("C:\\data\\a.txt", 1, 0, info);
           IndexListAppend("C:\\data\\b.txt", 1, 0, info);
           const int result = ChooseIndexEntries(nullptr);
           IndexListClear();
           return result;
         }},
        {"procedit", [this] { return EditProcedure(main_.get()); }},
        {"proctitle",
         [this] {
           recipe_ = Recipe{};
           return EditRecipeTitle(main_.get(), recipe_);
         }},
        {"environ", [this] { return EnvironDialog(main_.get()); }},
        {"envdir", [this] { return EnvdirDialog(main_.get()); }},
        {"logoption", [this] { return LogOptionDialog(main_.get()); }},
        {"mediaset",
         [this] {
           mediaSet_ = SaveSet{};
           mediaSet_.purpose = kPurposeView;
           mediaSet_.volumeNumber = 2;
           std::strcpy(mediaSet_.directory, "C:\\SETS\\");
           std::strcpy(mediaSet_.baseName, "WEEK");
           RunMediaSetDialog(main_.get(), mediaSet_);
           return 0;
         },
         Qt::Key_Tab, 0},
    };
  }

  // Opens the template, lists its reachable buttons and closes it.
  QList<int> ButtonIds(const Template& t) {
    QList<int> ids;
    ModalDriver driver;
    driver.On(QString::fromLatin1(t.name), [&](QWidget* d) {
      for (QPushButton* b : ReachableButtons(d)) ids << IdOf(b);
      QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
    });
    t.open();
    return ids;
  }

  // Opens the template, moves the focus to button id with t.move and
  // presses key there. Boxes and dialogs that the button opens are
  // answered with Esc; the dialog is closed afterwards if it stayed.
  Pressed Press(const Template& t, int id, Qt::Key key) {
    Pressed p;
    ModalDriver driver;
    driver.On(QString::fromLatin1(t.name), [&](QWidget* d) {
      if (p.opened) return;  // seen again when a box it opened has closed
      p.opened = true;
      // Acted on once the driver's poll has returned, so that its timer
      // answers the boxes and dialogs the button opens.
      Later(d, [&p, &t, d, id, key] {
        QPushButton* target = Control<QPushButton>(d, id);
        if (target) {
          for (QPushButton* b : d->findChildren<QPushButton*>()) {
            QObject::connect(b, &QPushButton::clicked, b, [&p, b] { p.clicked << IdOf(b); });
          }
          Activate(d);
          p.reached = MoveFocusTo(d, target, t.move);
          if (p.reached) QTest::keyClick(target, key);
        }
        if (d->isVisible()) QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
      });
    });
    p.result = t.open();
    return p;
  }

 private slots:
  void init() {
    env_ = std::make_unique<Environment>(std::vector<std::string>{"C={root}/c"});
    QDir().mkpath(env_->Root() + QStringLiteral("/c/data/sub"));
    QDir().mkpath(env_->Root() + QStringLiteral("/c/SETS"));
    WriteRandomFile(env_->Root() + QStringLiteral("/c/data/f1.bin"), 100, 1);
    WriteRandomFile(env_->Root() + QStringLiteral("/c/data/f2.bin"), 100, 2);
    QVERIFY(SetCurrentDirectory("C:\\data"));
    main_ = std::make_unique<MainWindow>();
    main_->show();
    UseSystemMessageBox = 0;
  }
  void cleanup() {
    if (main_) main_->Worker().WaitIdle();
    main_.reset();
    env_.reset();
    UseSystemMessageBox = 0;
  }

  void returnAndSpacePressTheFocusedButton() {
    int checked = 0;
    for (const Template& t : Templates()) {
      const QList<int> ids = ButtonIds(t);
      QVERIFY2(!ids.isEmpty(), t.name);
      for (int id : ids) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
          const QString what = QStringLiteral("%1, button %2, %3")
                                   .arg(QString::fromLatin1(t.name))
                                   .arg(id)
                                   .arg(key == Qt::Key_Return ? QStringLiteral("Return") : QStringLiteral("Space"));
          const Pressed p = Press(t, id, key);
          QVERIFY2(p.opened, qPrintable(what));
          QVERIFY2(p.reached, qPrintable(what + QStringLiteral(": not reached by the keyboard")));
          QVERIFY2(p.clicked == QList<int>{id},
                   qPrintable(what + QStringLiteral(": pressed ") + QString::number(p.clicked.value(0, 0))));
          // Cancel ends a settings dialog without its run; in a message
          // box the second button is No, or OK when it is alone.
          if (std::strcmp(t.name, "msgbox") == 0) {
            const bool yesNo = ids.size() == 2;
            QCOMPARE(p.result, id == 722 ? IDYES : (yesNo ? IDNO : IDOK));
          } else if (id == 2 && t.cancelled != 0) {
            QVERIFY2(p.result == t.cancelled,
                     qPrintable(what + QStringLiteral(": result ") + QString::number(p.result)));
          }
          ++checked;
        }
      }
    }
    QVERIFY(checked > 80);
  }

  void theSystemBoxAnswersTheFocusedButton_data() {
    QTest::addColumn<int>("rightPresses");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    QTest::newRow("Return on Yes") << 0 << int(Qt::Key_Return) << IDYES;
    QTest::newRow("Return on No") << 1 << int(Qt::Key_Return) << IDNO;
    QTest::newRow("Space on No") << 1 << int(Qt::Key_Space) << IDNO;
  }
  void theSystemBoxAnswersTheFocusedButton() {
    QFETCH(int, rightPresses);
    QFETCH(int, key);
    QFETCH(int, answer);
    UseSystemMessageBox = 1;
    QString yesText;
    OnNextModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) return static_cast<QDialog*>(w)->reject();
      Activate(box);
      QAbstractButton* yes = box->button(QMessageBox::Yes);
      yes->setFocus();
      yesText = yes->text();
      for (int i = 0; i < rightPresses; ++i) QTest::keyClick(KeyTarget(box), Qt::Key_Right);
      QTest::keyClick(KeyTarget(box), Qt::Key(key));
    });
    QCOMPARE(ShowMessageBox(nullptr, msg(35), kBoxTitle, MB_YESNO | MB_ICONQUESTION), answer);
  }

  void aPrefilledFirstFieldTakesWhatIsTyped() {
    ModalDriver driver;
    QString typed;
    bool focusedEdit = false;
    driver.On(QStringLiteral("viewtest"), [&](QWidget* d) {
      QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr);
      auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      focusedEdit = IdOf(edit) == 582;
      QTest::keyClicks(edit, QStringLiteral("B:\\DOCS"));
      typed = edit->text();
      // Tab away and back: the text is selected again.
      QTest::keyClick(edit, Qt::Key_Tab);
      QTest::keyClick(KeyTarget(d), Qt::Key_Backtab);
      if (QApplication::focusWidget() == edit) QTest::keyClicks(edit, QStringLiteral("C:\\X"));
      typed += QLatin1Char('|') + edit->text();
      QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
    });
    viewJob_ = ViewTestJob{};
    viewJob_.title = "";
    std::strcpy(viewJob_.saveSetName, "B:\\DOCS");
    ChooseSaveSet(main_.get(), viewJob_);
    QVERIFY(focusedEdit);
    QCOMPARE(typed, QStringLiteral("B:\\DOCS|C:\\X"));
  }

  void aListThatTakesTheFocusChangesNothing() {
    // SSREF and PTREF, Tab through every control: the current directory,
    // the name field and the lists' selections stay as they opened.
    for (const char* name : {"ssref", "ptref"}) {
      ModalDriver driver;
      QString nameBefore, nameAfter;
      std::string dirBefore, dirAfter;
      int tabs = 0;
      bool selected = false;
      driver.On(QString::fromLatin1(name), [&](QWidget* d) {
        QLineEdit* edit = nullptr;
        for (QLineEdit* e : d->findChildren<QLineEdit*>())
          if (e->isVisibleTo(d)) edit = e;
        char dir[kMaxPath] = "";
        GetCurrentDirectory(kMaxPath, dir);
        dirBefore = dir;
        nameBefore = edit ? edit->text() : QString();
        for (tabs = 0; tabs < 12; ++tabs) {
          QTest::keyClick(KeyTarget(d), Qt::Key_Tab);
          QApplication::processEvents();
        }
        for (QListWidget* list : d->findChildren<QListWidget*>())
          selected = selected || !list->selectedItems().isEmpty();
        GetCurrentDirectory(kMaxPath, dir);
        dirAfter = dir;
        nameAfter = edit ? edit->text() : QString();
        QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
      });
      if (std::strcmp(name, "ssref") == 0) {
        SsRef(main_.get(), Request("*.*"));
      } else {
        PtRef(main_.get(), Request("*.*"));
      }
      QCOMPARE(QString::fromStdString(dirAfter), QString::fromStdString(dirBefore));
      QCOMPARE(nameAfter, nameBefore);
      QVERIFY2(!selected, name);
    }
  }

  void tabTabReturnInTheBrowseDialogKeepsTheTypedName() {
    // FILEREF with a typed name, then 参照 by keyboard: in SSREF, Tab and
    // Tab reach its file list and Return confirms with nothing chosen,
    // which asks for a name (2007) instead of answering the first file;
    // Esc goes back, and FILEREF confirms the name it was given.
    ModalDriver driver;
    bool fileRefDone = false, listReached = false;
    QString nameInFileRef;
    driver.On(QStringLiteral("fileref"), [&](QWidget* d) {
      if (fileRefDone) return;  // seen again when SSREF has closed
      fileRefDone = true;
      Later(d, [&nameInFileRef, d] {
        Activate(d);
        QPushButton* browse = Control<QPushButton>(d, 800);
        if (MoveFocusTo(d, browse, Qt::Key_Tab)) QTest::keyClick(browse, Qt::Key_Return);
        nameInFileRef = Control<QLineEdit>(d, 801)->text();
        Activate(d);
        QPushButton* confirm = Control<QPushButton>(d, 1);
        if (MoveFocusTo(d, confirm, Qt::Key_Tab)) QTest::keyClick(confirm, Qt::Key_Return);
        if (d->isVisible()) QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
      });
    });
    driver.On(QStringLiteral("ssref"), [&](QWidget* d) {
      Later(d, [&listReached, d] {
        Activate(d);
        QTest::keyClick(KeyTarget(d), Qt::Key_Tab);
        QTest::keyClick(KeyTarget(d), Qt::Key_Tab);
        QApplication::processEvents();
        listReached = IdOf(QApplication::focusWidget()) == 511;
        MessageBoxAnswers::SetNextAnswer(IDOK);
        QTest::keyClick(KeyTarget(d), Qt::Key_Return);
        QApplication::processEvents();
        QTest::keyClick(KeyTarget(d), Qt::Key_Escape);
        if (d->isVisible()) QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
      });
    });
    RefRequest& r = Request("*.*");
    r.initialName = "C:\\data\\backlog.txt";
    QCOMPARE(FileRef(main_.get(), r), kRefConfirmed);
    QVERIFY(listReached);
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t(1));
    QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(msg(kMsgNoFileName)));
    QCOMPARE(nameInFileRef, QStringLiteral("C:\\data\\backlog.txt"));
    QCOMPARE(QString::fromLatin1(refResult_), QStringLiteral("C:\\data\\backlog"));
  }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
