// PROCEDIT and PROCTITLE driven by control id, the procedure menu's save
// and load, and a procedure built in the editor, saved, read by tlbx and
// run both from the editor and by tlbx with the same result.
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <cstring>

#include "backup/backup_job.h"
#include "desktop/backup/backup_dialog.h"
#include "desktop/common/control_id.h"
#include "desktop/main/main_window.h"
#include "desktop/main/worker_thread.h"
#include "desktop/procedures/procedure_edit_dialog.h"
#include "desktop/procedures/recipe_title_dialog.h"
#include "platform/path.h"
#include "procedures/recipe.h"
#include "settings/settings.h"
#include "tests/desktop/clipped_text.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

// QAbstractButton covers push buttons and check boxes alike, so 853 can be reached this way too.
// An id of another type gives null, and the caller uses the result unchecked.
QAbstractButton* Button(QWidget* d, int id) { return qobject_cast<QAbstractButton*>(FindControl(d, id)); }
QListWidget* List(QWidget* d) { return qobject_cast<QListWidget*>(FindControl(d, 850)); }
QLineEdit* Edit(QWidget* d, int id) { return qobject_cast<QLineEdit*>(FindControl(d, id)); }

// Which of Modify, Delete, Delete all and Run are enabled, as "1100".
QString Enabled(QWidget* d) {
  // The order of the ids fixes the order of the digits: "0011" means rows exist but none is
  // selected, so only Delete all and Run can be pressed.
  QString s;
  for (int id : {855, 852, 854, 1}) s += Button(d, id)->isEnabled() ? '1' : '0';
  return s;
}

// Builds a recipe without the dialogs. Tests may give several the same title and then tell them
// apart by their save set names.
Recipe Named(const char* title, const char* saveSet, const char* source) {
  Recipe r = EmptyRecipe();
  std::snprintf(r.title, sizeof r.title, "%s", title);
  StoreBackupJobTexts(r.job, saveSet, source, "*.*");
  ApplyBackupJobDefaults(r.job);
  return r;
}

// Titles the PROCTITLE that opens next with text and presses 続ける.
ModalDriver::Handler Title(const QString& text) {
  // The text is captured by value because the handler runs long after the caller's temporary
  // string is gone.
  return [text](QWidget* d) {
    Edit(d, 840)->setText(text);
    Button(d, 1)->click();
  };
}

// Modify and Delete need a selected row; making a row current selects it as well.
void Select(QWidget* d, int row) {
  List(d)->setFocus();
  List(d)->setCurrentRow(row);
}

}  // namespace

// Each test gets its own Environment, but the recipe list, the quit flag and the queued answers
// are globals of the process, so init and cleanup have to clear them.
class ProcedureEditDialogTest : public QObject {
  Q_OBJECT
  std::unique_ptr<Environment> env_;

  // The host's name of a file under the environment's root, as QFile and tlbx take it.
  QString Path(const QString& relative) const { return env_->Root() + QLatin1Char('/') + relative; }
  // The same file as the program names it, through drive C:. A path that cannot be mapped gives an
  // empty string.
  std::string Windows(const QString& relative) const {
    char path[kMaxPath];
    return FromHostPath(Path(relative).toStdString(), path, sizeof path) ? path : "";
  }

  // Shows the editor; act drives it and must end it. It runs outside the
  // driver's own timer, so the driver also answers the dialogs it opens.
  int RunEditor(ModalDriver& driver, const std::function<void(QWidget*)>& act) {
    // The zero timer lets the driver's handler return before act runs inside the dialog's loop.
    // act is copied into both lambdas, and with d as the timer's context it is dropped should the
    // dialog be destroyed first.
    driver.On(QStringLiteral("procedit"), [act](QWidget* d) { QTimer::singleShot(0, d, [act, d] { act(d); }); });
    // Blocks until act ends the dialog and returns the id it ended with, 2 for Close or Esc.
    // Locals that act captures by reference therefore stay alive throughout.
    return EditProcedure(nullptr);
  }

 private slots:
  void init() {
    // Drive C: is the folder c under the environment's root, so C:\DATA and c/DATA name the same
    // place.
    env_ = std::make_unique<Environment>(std::vector<std::string>{"C={root}/c"});
    QDir().mkpath(Path(QStringLiteral("c/DATA/sub")));
    QDir().mkpath(Path(QStringLiteral("c/SETS")));
    QDir().mkpath(Path(QStringLiteral("c/PROC")));
    WriteRandomFile(Path(QStringLiteral("c/DATA/one.bin")), 30000, 1);
    WriteRandomFile(Path(QStringLiteral("c/DATA/sub/two.txt")), 20000, 2);
    FreeRecipes();
    QuitAfterProcedure = 0;
    RecipeEditMode = 0;
    RefDialogAnswers::Clear();
  }
  void cleanup() {
    FreeRecipes();
    QuitAfterProcedure = 0;
    RefDialogAnswers::Clear();
    MessageBoxAnswers::Clear();
    // The environment goes last, after the globals have been cleared.
    env_.reset();
  }

  void emptyProcedureOffersOnlyNewAndClose() {
    ModalDriver driver;
    QString enabled, caption;
    QStringList clipped;
    int controls = 0, listKey = 0;
    bool quitKey = false;
    // The whole editor session runs inside the comparison; the values collected by the lambda are
    // checked once it has returned 2.
    QCOMPARE(RunEditor(driver, [&](QWidget* d) {
      enabled = Enabled(d);
      caption = d->windowTitle();
      clipped = ClippedTexts(d);
      // Adds 1 for each id that has a control, so the check for 8 fails if even one is missing.
      for (int id : {850, 851, 855, 852, 854, 853, 1, 2}) controls += FindControl(d, id) != nullptr;
      // Shortcuts and focusWidget depend on an active window, which a dialog opened by a test does
      // not surely have.
      QApplication::setActiveWindow(d);
      // Alt+L must carry the focus to the list, control 850.
      QTest::keyClick(d, Qt::Key_L, Qt::AltModifier);
      listKey = ControlId(d->focusWidget());
      // Alt+Q presses the quit box. The loop below looks at it every 50 ms, at most 60 times, so a
      // fast machine goes on at once.
      QTest::keyClick(d, Qt::Key_Q, Qt::AltModifier);
      // An animated click (100 ms), late on a loaded machine.
      for (int waited = 0; waited < 3000 && !Button(d, 853)->isChecked(); waited += 50) QTest::qWait(50);
      quitKey = Button(d, 853)->isChecked();
      QTest::keyClick(d, Qt::Key_Escape);
    }), 2);
    QCOMPARE(enabled, QStringLiteral("0000"));
    QCOMPARE(caption, QStringLiteral("プロシジャ編集"));
    QCOMPARE(quitKey, true);
    QCOMPARE(QuitAfterProcedure, 1u);  // Esc also takes the box's state
    QCOMPARE(listKey, 850);
    QCOMPARE(controls, 8);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("; ")));
  }

  // New: a cancelled title opens no BACKUP; a cancelled BACKUP adds
  // nothing; a confirmed one appends the recipe in recipe mode.
  void newRecipe() {
    ModalDriver driver;
    driver.On(QStringLiteral("proctitle"), [](QWidget* d) { Button(d, 2)->click(); });
    RunEditor(driver, [&](QWidget* d) {
      // The click returns only after the title dialog has closed, so Close can follow directly.
      Button(d, 851)->click();
      Button(d, 2)->click();
    });
    QVERIFY(!driver.Seen().contains(QStringLiteral("backup")));
    QVERIFY(RecipeList.empty());

    // The old driver stops before the next one starts, so that a single set of handlers answers
    // the dialogs of each part.
    driver.Stop();
    ModalDriver second;
    second.On(QStringLiteral("proctitle"), Title(QStringLiteral("日次")));
    second.On(QStringLiteral("backup"), [](QWidget* d) { Button(d, 2)->click(); });
    RunEditor(second, [&](QWidget* d) {
      Button(d, 851)->click();
      Button(d, 2)->click();
    });
    // BACKUP was reached this time, so the empty list below is the effect of its Cancel and not of
    // the title dialog.
    QVERIFY(second.Seen().contains(QStringLiteral("backup")));
    QVERIFY(RecipeList.empty());

    second.Stop();
    ModalDriver third;
    QString caption, button;
    third.On(QStringLiteral("proctitle"), Title(QStringLiteral("日次")));
    third.On(QStringLiteral("backup"), [&](QWidget* d) {
      caption = d->windowTitle();
      button = Button(d, 1)->text();
      // 568 takes the save set's name, which is checked in the recipe below, and 567 the source.
      Edit(d, 568)->setText(QStringLiteral("C:\\SETS\\DAY"));
      Edit(d, 567)->setText(QStringLiteral("C:\\DATA\\"));
      Button(d, 1)->click();
    });
    QString enabled;
    QStringList rows;
    RunEditor(third, [&](QWidget* d) {
      Button(d, 851)->click();
      // Read after New has returned, when the title and BACKUP dialogs are both closed and the
      // list is filled again.
      enabled = Enabled(d);
      for (int i = 0; i < List(d)->count(); ++i) rows << List(d)->item(i)->text();
      Button(d, 2)->click();
    });
    QCOMPARE(caption, QStringLiteral("レシピの編集"));
    QCOMPARE(button, QStringLiteral("設定"));
    // Recipe mode gave BACKUP the caption and button text checked above; it must be off again
    // afterwards, or a plain backup would look like a recipe.
    QCOMPARE(RecipeEditMode, 0u);
    QCOMPARE(rows, QStringList{QStringLiteral("日次")});
    // One recipe exists but no row is selected, so only Delete all and Run are enabled.
    QCOMPARE(enabled, QStringLiteral("0011"));
    QCOMPARE(RecipeList.size(), size_t{1});
    QCOMPARE(QString(RecipeList.front().job.saveSetName), QStringLiteral("C:\\SETS\\DAY"));
    QVERIFY(RecipeList.front().job.flags & BJ_DIRSCAN);  // the defaults of a new job
  }

  void titleDialog() {
    Recipe r = EmptyRecipe();
    // Empty: 2084, the dialog stays; 39 double-byte characters are 78 bytes
    // and fit; a 40th is refused by the field.
    MessageBoxAnswers::SetNextAnswer(IDOK);
    ModalDriver driver;
    bool stayed = false;
    QString caption;
    QStringList clipped;
    driver.On(QStringLiteral("proctitle"), [&](QWidget* d) {
      caption = d->windowTitle();
      clipped = ClippedTexts(d);
      // The title is still empty. The queued answer closes the message at once, so the next line
      // can test whether the dialog stayed open.
      Button(d, 1)->click();
      stayed = d->isVisible();
      QLineEdit* edit = Edit(d, 840);
      for (int i = 0; i < 40; ++i) {
        // Sent as single key presses so that each character meets the field's limit as typing
        // does: 39 make 78 bytes, and the 40th would make 80.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x6F22)));
        QApplication::sendEvent(edit, &press);
      }
      // The field now holds a title, so this second click ends the dialog with 1.
      Button(d, 1)->click();
    });
    QCOMPARE(EditRecipeTitle(nullptr, r), 1);
    QVERIFY(stayed);
    QCOMPARE(caption, QStringLiteral("レシピタイトルの設定"));
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("; ")));
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
    QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(msg(kMsgNoRecipeTitle)));
    QCOMPARE(std::strlen(r.title), size_t{78});
    // The title is stored in the ANSI code page and has to be converted before it can be compared
    // character by character.
    QCOMPARE(QString::fromStdString(AnsiToUtf8Lossy(r.title)), QString(39, QChar(0x6F22)));
    // Cancel keeps the title; the field shows the title it has.
    QString shown;
    driver.Stop();
    ModalDriver cancel;
    cancel.On(QStringLiteral("proctitle"), [&](QWidget* d) {
      shown = Edit(d, 840)->text();
      // Changes the field before Esc, so an unchanged title shows that Cancel dropped the edit.
      Edit(d, 840)->setText(QStringLiteral("別"));
      QTest::keyClick(d, Qt::Key_Escape);
    });
    QCOMPARE(EditRecipeTitle(nullptr, r), 2);
    QCOMPARE(shown, QString(39, QChar(0x6F22)));
    QCOMPARE(std::strlen(r.title), size_t{78});
  }

  // Two recipes of one title: Modify, rename and Delete act on the row
  // picked, never on the first recipe of that title.
  void sameTitlesActOnTheSelectedRow() {
    // Rows 0 and 1 share the title A; only the save sets FIRST and SECOND tell which one a command
    // really touched.
    AppendRecipe(Named("A", "C:\\SETS\\FIRST", "C:\\DATA\\"));
    AppendRecipe(Named("A", "C:\\SETS\\SECOND", "C:\\DATA\\"));
    AppendRecipe(Named("B", "C:\\SETS\\THIRD", "C:\\DATA\\"));
    ModalDriver driver;
    driver.On(QStringLiteral("backup"), [](QWidget* d) {
      // With row 1 picked, CHANGED must land in the second recipe. A search by title would find
      // row 0 first and overwrite FIRST.
      Edit(d, 568)->setText(QStringLiteral("C:\\SETS\\CHANGED"));
      Button(d, 1)->click();
    });
    QString afterFocus;
    RunEditor(driver, [&](QWidget* d) {
      Select(d, 1);
      afterFocus = Enabled(d);
      Button(d, 855)->click();
      Button(d, 2)->click();
    });
    QCOMPARE(afterFocus, QStringLiteral("1111"));
    QCOMPARE(QString(RecipeAt(0)->job.saveSetName), QStringLiteral("C:\\SETS\\FIRST"));
    QCOMPARE(QString(RecipeAt(1)->job.saveSetName), QStringLiteral("C:\\SETS\\CHANGED"));

    driver.Stop();
    ModalDriver rename;
    rename.On(QStringLiteral("proctitle"), Title(QStringLiteral("A2")));
    int focused = 0;
    QStringList rows;
    RunEditor(rename, [&](QWidget* d) {
      Select(d, 1);
      // The signal is emitted directly, so its slot, including the title dialog, has finished when
      // the next line runs.
      emit List(d)->itemDoubleClicked(List(d)->item(1));
      focused = ControlId(d->focusWidget());
      for (int i = 0; i < List(d)->count(); ++i) rows << List(d)->item(i)->text();
      Button(d, 2)->click();
    });
    QCOMPARE(rows, (QStringList{"A", "A2", "B"}));
    // After a rename the focus is on New, not on the list.
    QCOMPARE(focused, 851);
    // Puts the shared title back in the list itself, so the deletion below again has two recipes
    // named A to choose between.
    std::snprintf(RecipeAt(1)->title, kRecipeTitleSize, "A");

    rename.Stop();
    ModalDriver del;
    // The first Delete is refused and the second confirmed, in the order queued.
    MessageBoxAnswers::SetNextAnswer(IDNO);
    MessageBoxAnswers::SetNextAnswer(IDYES);
    // Starts true, so only a list seen without a selection after the deletion can pass.
    bool selectionAfter = true;
    RunEditor(del, [&](QWidget* d) {
      Select(d, 1);
      Button(d, 852)->click();  // No
      Button(d, 852)->click();  // Yes
      selectionAfter = !List(d)->selectedItems().isEmpty();
      // No answer is left for this click, and Asked() holds just two questions: without a selected
      // row nothing is asked.
      Button(d, 852)->click();  // no row selected: nothing
      Button(d, 2)->click();
    });
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{2});
    QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(msg(kMsgAskDeleteRecipe)));
    QCOMPARE(MessageBoxAnswers::Asked()[0].style, uint32_t{MB_YESNO | MB_ICONQUESTION});
    QVERIFY(!selectionAfter);
    QCOMPARE(RecipeList.size(), size_t{2});
    QCOMPARE(QString(RecipeAt(0)->job.saveSetName), QStringLiteral("C:\\SETS\\FIRST"));
    // SECOND is gone and THIRD has moved up to row 1, so the picked row was removed and FIRST
    // kept.
    QCOMPARE(QString(RecipeAt(1)->job.saveSetName), QStringLiteral("C:\\SETS\\THIRD"));
  }

  void deletingTheLastAndDeletingAll() {
    AppendRecipe(Named("A", "C:\\SETS\\FIRST", "C:\\DATA\\"));
    ModalDriver driver;
    MessageBoxAnswers::SetNextAnswer(IDYES);
    QString enabled;
    int focused = 0;
    RunEditor(driver, [&](QWidget* d) {
      Select(d, 0);
      Button(d, 852)->click();
      enabled = Enabled(d);
      // The list is empty and Delete is disabled now, so the focus has to move to a button that
      // still works, New.
      focused = ControlId(d->focusWidget());
      Button(d, 2)->click();
    });
    QVERIFY(RecipeList.empty());
    QCOMPARE(enabled, QStringLiteral("0000"));
    QCOMPARE(focused, 851);

    AppendRecipe(Named("A", "C:\\SETS\\FIRST", "C:\\DATA\\"));
    AppendRecipe(Named("B", "C:\\SETS\\SECOND", "C:\\DATA\\"));
    // Also empties the log of questions, so that entry 0 below is the question about deleting all.
    MessageBoxAnswers::Clear();
    MessageBoxAnswers::SetNextAnswer(IDNO);
    MessageBoxAnswers::SetNextAnswer(IDYES);
    driver.Stop();
    ModalDriver all;
    RunEditor(all, [&](QWidget* d) {
      Button(d, 854)->click();  // No
      Button(d, 854)->click();  // Yes
      // Overwrites the earlier value; "0000" after the Yes shows that the buttons follow the
      // emptied list.
      enabled = Enabled(d);
      Button(d, 2)->click();
    });
    QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(msg(kMsgAskDeleteAllRecipes)));
    QVERIFY(RecipeList.empty());
    QCOMPARE(enabled, QStringLiteral("0000"));
  }

  void saveRefusesAnEmptyProcedure() {
    MessageBoxAnswers::SetNextAnswer(IDOK);
    // Queued only as a tripwire: had saving gone on to ask for a file, this answer would be used
    // up and the count below would be 0.
    RefDialogAnswers::SetNextAnswer(kRefConfirmed, "C:\\PROC\\X.PRC");
    MainWindow main;
    // Command 102 saves the procedure, 103 loads one.
    main.Command(102);
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
    QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(msg(kMsgNoProcedure)));
    // 0xF0 keeps just the icon bits of the style, so the check does not depend on the buttons.
    QCOMPARE(MessageBoxAnswers::Asked()[0].style & 0xF0u, uint32_t{MB_ICONHAND});
    QCOMPARE(RefDialogAnswers::PendingAnswers(), size_t{1});  // no FILEREF
  }

  // A procedure is never saved as a volume of its recipes' sets: 2125
  // names the name, FILEREF opens again with it typed, nothing is written.
  void saveRefusesAVolumeOfARecipesSet() {
    Recipe recipe = EmptyRecipe();
    // The recipe writes volumes ALL.001, ALL.002 and so on, which makes the name chosen below its
    // second volume.
    std::snprintf(recipe.job.saveSetName, kMaxPath, "%s", "C:\\SETS\\ALL");
    std::snprintf(recipe.job.sourcePath, kMaxPath, "%s", "C:\\DATA");
    AppendRecipe(recipe);
    // One answer for two questions: the first choice of a file is answered from the queue, and the
    // second finds it empty and opens the real dialog, which the driver handles.
    RefDialogAnswers::SetNextAnswer(kRefConfirmed, "C:\\SETS\\ALL.002");
    MessageBoxAnswers::SetNextAnswer(IDOK);
    ModalDriver driver;
    QString typed;
    driver.On(QStringLiteral("fileref"), [&](QWidget* d) {
      typed = Edit(d, 801)->text();
      // Queued, so the dialog closes from its own loop once this handler has returned.
      QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
    });
    MainWindow main;
    main.Command(102);
    // The extra 512 bytes leave room for the message text around a path of full length.
    char expected[kMaxPath + 512];
    std::snprintf(expected, sizeof expected, msg(kMsgOutputIsVolume), "C:\\SETS\\ALL.002");
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
    QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(expected));
    QCOMPARE(typed, QStringLiteral("C:\\SETS\\ALL.002"));
    QVERIFY(!QFileInfo::exists(Path(QStringLiteral("c/SETS/ALL.002"))));
  }

  // Built in the editor, quit box checked, saved, cleared, loaded again,
  // listed by tlbx, run from the editor; tlbx run gives the same save sets.
  void procedureFromTheEditorRunsAlikeInTlbx() {
    std::snprintf(ProcedureDirectory, kMaxPath, "%s", Windows(QStringLiteral("c/PROC")).c_str());
    // A known current directory, compared again after the save to show that choosing a file in
    // C:\PROC did not change it.
    SetCurrentDirectory("C:\\DATA");
    ModalDriver driver;
    // Counts finished BACKUP dialogs. For each recipe the title comes first and reads the same
    // value as BACKUP, which raises it only after its last use: 0 gives ALL, 1 gives TEXT.
    int made = 0;
    driver.On(QStringLiteral("proctitle"), [&](QWidget* d) {
      Edit(d, 840)->setText(made == 0 ? QStringLiteral("全体") : QStringLiteral("テキスト"));
      Button(d, 1)->click();
    });
    driver.On(QStringLiteral("backup"), [&](QWidget* d) {
      Edit(d, 568)->setText(made == 0 ? QStringLiteral("C:\\SETS\\ALL") : QStringLiteral("C:\\SETS\\TEXT"));
      Edit(d, 567)->setText(Path(QStringLiteral("c/DATA/")));
      // Only the second recipe is limited to *.txt, so it must take two.txt and leave out one.bin;
      // the first takes both.
      if (made == 1) Edit(d, 565)->setText(QStringLiteral("*.txt"));
      Button(d, 552)->setChecked(true);
      ++made;
      Button(d, 1)->click();
    });
    QCOMPARE(RunEditor(driver, [&](QWidget* d) {
      // Two presses of New, each running through a title and a BACKUP dialog before it returns.
      Button(d, 851)->click();
      Button(d, 851)->click();
      qobject_cast<QCheckBox*>(FindControl(d, 853))->setChecked(true);
      Button(d, 2)->click();
    }), 2);
    QCOMPARE(QuitAfterProcedure, 1u);
    QCOMPARE(RecipeList.size(), size_t{2});

    const std::string file = Windows(QStringLiteral("c/PROC/daily.prc"));
    RefDialogAnswers::SetNextAnswer(kRefConfirmed, file);
    MessageBoxAnswers::SetNextAnswer(IDOK);
    {
      // The window lives only in this block and is gone before the saved file is examined.
      MainWindow main;
      main.Command(102);
    }
    QCOMPARE(MessageBoxAnswers::Asked().back().text, std::string(msg(kMsgRunDone)));
    char current[kMaxPath];
    GetCurrentDirectory(kMaxPath, current);
    QCOMPARE(QString(current), QStringLiteral("C:\\DATA"));
    QFile saved(Path(QStringLiteral("c/PROC/daily.prc")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray head = saved.read(4);
    // The length is given because the literal contains zero bytes; without it the array would end
    // after the first byte.
    QCOMPARE(head, QByteArray("\x01\x00\x00\x00", 4));

    QString listing;
    // tlbx reads the file on its own, so a correct listing shows that titles, save sets, filter
    // and quit flag really reached the disk.
    QCOMPARE(Tlbx(*env_, {QStringLiteral("procedure"), QStringLiteral("list"), Path(QStringLiteral("c/PROC/daily.prc"))},
                  &listing),
             0);
    QVERIFY2(listing.contains(QStringLiteral("1. 全体: C:\\SETS\\ALL")), qPrintable(listing));
    QVERIFY2(listing.contains(QStringLiteral("2. テキスト: C:\\SETS\\TEXT")), qPrintable(listing));
    QVERIFY2(listing.contains(QStringLiteral("*.txt")), qPrintable(listing));
    QVERIFY2(listing.contains(QStringLiteral("quit after procedure: on")), qPrintable(listing));

    // List and flag are emptied before loading, so the 2 recipes and the 1 checked below can only
    // come from the file.
    FreeRecipes();
    QuitAfterProcedure = 0;
    RefDialogAnswers::SetNextAnswer(kRefConfirmed, file);
    MessageBoxAnswers::SetNextAnswer(IDOK);
    {
      MainWindow main;
      main.Command(103);
    }
    QCOMPARE(RecipeList.size(), size_t{2});
    QCOMPARE(QuitAfterProcedure, 1u);
    QCOMPARE(QString::fromStdString(AnsiToUtf8Lossy(RecipeAt(1)->title)), QStringLiteral("テキスト"));

    // Run from the editor (button 1), the quit box cleared so the window stays.
    {
      MainWindow main;
      main.show();
      // The first driver's handlers must not answer the dialogs of this part, where the editor is
      // opened from the menu.
      driver.Stop();
      ModalDriver run;
      run.On(QStringLiteral("procedit"), [](QWidget* d) {
        // With the loaded flag still set the window would quit after the run, and the waits below
        // could not watch it.
        qobject_cast<QCheckBox*>(FindControl(d, 853))->setChecked(false);
        Button(d, 1)->click();
      });
      main.MenuAction(104)->trigger();
      // Waits first for the commands to be disabled, which marks the start of the run. Without
      // this step the next wait could be met before the worker had begun.
      QTRY_VERIFY(!main.CommandsEnabled());
      QTRY_VERIFY_WITH_TIMEOUT(main.CommandsEnabled() && !main.Worker().Running(), 60000);
      // The last line must name the last recipe, so both have been run in order.
      QCOMPARE(InfoLines().back(), MsgText(kMsgRecipeDone).replace(QStringLiteral("%s"), QStringLiteral("テキスト")));
    }
    QString guiAll, guiText, tlbxAll, tlbxText;
    // Both sets are listed now, because their volumes are deleted before tlbx makes its own.
    QCOMPARE(Tlbx(*env_, {QStringLiteral("view"), Path(QStringLiteral("c/SETS/ALL"))}, &guiAll), 0);
    QCOMPARE(Tlbx(*env_, {QStringLiteral("view"), Path(QStringLiteral("c/SETS/TEXT"))}, &guiText), 0);
    QVERIFY(guiAll.contains(QStringLiteral("one.bin")) && guiAll.contains(QStringLiteral("two.txt")));
    QVERIFY(guiText.contains(QStringLiteral("two.txt")) && !guiText.contains(QStringLiteral("one.bin")));
    // With the volumes gone, the later listings can only show what tlbx wrote itself. The remove
    // is verified because a volume left behind would spoil the comparison.
    QVERIFY(QFile::remove(Path(QStringLiteral("c/SETS/ALL.001"))));
    QVERIFY(QFile::remove(Path(QStringLiteral("c/SETS/TEXT.001"))));
    // The GUI run cleared the archive bits; tlbx starts from the same state.
    QVERIFY(QFile::remove(env_->Home() + QStringLiteral("/archive.state")));
    // Runs the same saved file, whose quit flag is still on; the box was cleared only in the
    // editor.
    QCOMPARE(Tlbx(*env_, {QStringLiteral("run"), Path(QStringLiteral("c/PROC/daily.prc"))}), 0);
    QCOMPARE(Tlbx(*env_, {QStringLiteral("view"), Path(QStringLiteral("c/SETS/ALL"))}, &tlbxAll), 0);
    QCOMPARE(Tlbx(*env_, {QStringLiteral("view"), Path(QStringLiteral("c/SETS/TEXT"))}, &tlbxText), 0);
    // The listings name the same entries (the summary's timing aside).
    auto entries = [](const QString& out) {
      // Works on a copy of the lines: remove_if moves the kept ones to the front and erase cuts
      // off the rest, leaving their order as it was for the comparison.
      QStringList lines = out.split('\n');
      lines.erase(std::remove_if(lines.begin(), lines.end(),
                                 [](const QString& l) { return l.startsWith(QStringLiteral("tlbx:")); }),
                  lines.end());
      return lines;
    };
    QCOMPARE(entries(tlbxAll), entries(guiAll));
    QCOMPARE(entries(tlbxText), entries(guiText));
  }
};

// Supplies main with a QApplication and runs the private slots. The moc file is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(ProcedureEditDialogTest)
#include "procedure_edit_dialog_test.moc"
