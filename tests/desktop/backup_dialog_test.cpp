// BACKUP driven by control id: its texts in both modes, the check boxes'
// bits, the date boxes, the refused fields, the reference buttons, and the
// backup command through the main window's worker.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <cstring>

#include "backup/backup_job.h"
#include "backup/backup_job_text.h"
#include "desktop/backup/backup_dialog.h"
#include "desktop/common/control_id.h"
#include "desktop/main/main_window.h"
#include "desktop/main/worker_thread.h"
#include "settings/settings.h"
#include "tests/desktop/clipped_text.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

// These return null if the control has another type, so the id must fit the helper: a date box has
// to be reached through Combo, not Edit.
QLineEdit* Edit(QWidget* d, int id) { return qobject_cast<QLineEdit*>(FindControl(d, id)); }
QComboBox* Combo(QWidget* d, int id) { return qobject_cast<QComboBox*>(FindControl(d, id)); }
QAbstractButton* Button(QWidget* d, int id) { return qobject_cast<QAbstractButton*>(FindControl(d, id)); }

// Shows BACKUP on the job; act drives it and must end it.
int RunDialog(BackupJob& job, const std::function<void(QWidget*)>& act) {
  // The handler is registered first because EditBackupJob returns only once the dialog has closed:
  // 1 after the run button, 2 after Cancel or Escape. A failing QCOMPARE inside `act` would return
  // before the closing click and leave the dialog waiting, so the tests copy values out and check
  // them afterwards.
  ModalDriver driver;
  driver.On(QStringLiteral("backup"), act);
  return EditBackupJob(nullptr, job);
}

// A job with the three names set and its defaults applied.
BackupJob NamedJob() {
  // Starts from a zeroed job, so that the tests see only the texts and the defaults.
  BackupJob job{};
  StoreBackupJobTexts(job, "C:\\SETS\\MONDAY", "C:\\DATA\\", "*.*");
  ApplyBackupJobDefaults(job);
  return job;
}

// Types each character as a key press carrying it (as an input method
// delivers Japanese text).
void Type(QWidget* edit, const QString& text) {
  for (QChar c : text) {
    // One event is sent per UTF-16 unit, so a character outside the basic plane would arrive as
    // two halves. sendEvent delivers at once, which allows the event to live on the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
  }
}

// Compares raw memory, so bytes behind a text's terminator count as well. Jobs to be compared
// should be built by the same steps.
bool SameJob(const BackupJob& a, const BackupJob& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The check boxes that eachControlSetsItsBit clears first. The date range box 564 is not among
// them, so that test relies on NamedJob leaving it off.
constexpr int kCheckIds[] = {561, 559, 560, 558, 557, 556, 550, 569, 570, 552, 553};

}  // namespace

// Qt Test calls init and cleanup around each test function and each data row, so every case gets
// its own directory tree and drive table. A slot whose name ends in _data fills the rows for the
// slot of the same name.
class BackupDialogTest : public QObject {
  Q_OBJECT
  std::unique_ptr<Environment> env_;

  // Gives the host path of something below the environment's root, as opposed to the drive paths
  // stored in a job.
  QString Path(const QString& relative) const { return env_->Root() + QLatin1Char('/') + relative; }

 private slots:
  void init() {
    // Drive C maps to c and drive B to vol below the root. The size given for B is smaller than
    // the data in backupCommandRunsOnTheWorker, which forces that backup onto a second volume.
    env_ = std::make_unique<Environment>(std::vector<std::string>{"C={root}/c", "B={root}/vol,size=200000"});
    QDir().mkpath(Path(QStringLiteral("c/DATA")));
    QDir().mkpath(Path(QStringLiteral("vol")));
    // The edit mode and the queued answers are global, so they are reset here and again in cleanup
    // to keep cases independent.
    RecipeEditMode = 0;
    RefDialogAnswers::Clear();
  }
  void cleanup() {
    RecipeEditMode = 0;
    RefDialogAnswers::Clear();
    MessageBoxAnswers::Clear();
    env_.reset();
  }

  void captionAndRunButtonFollowRecipeMode_data() {
    QTest::addColumn<uint>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("button");
    QTest::newRow("backup") << 0u << QStringLiteral("バックアップの設定") << QStringLiteral("実行");
    QTest::newRow("recipe") << 1u << QStringLiteral("レシピの編集") << QStringLiteral("設定");
  }
  void captionAndRunButtonFollowRecipeMode() {
    QFETCH(uint, mode);
    QFETCH(QString, caption);
    QFETCH(QString, button);
    // The mode has to be set before the dialog opens, since its caption and button text are chosen
    // from it.
    RecipeEditMode = mode;
    BackupJob job = NamedJob();
    QString shownCaption, shownButton;
    QStringList clipped;
    int controls = 0;
    QCOMPARE(RunDialog(job, [&](QWidget* d) {
      shownCaption = d->windowTitle();
      shownButton = Button(d, 1)->text();
      clipped = ClippedTexts(d);
      for (int id : {568, 551, 567, 566, 565, 564, 563, 562, 561, 559, 560, 558, 557, 556, 550, 569, 570,
                     552, 554, 555, 553, 1, 2})
        controls += FindControl(d, id) != nullptr;
      Button(d, 2)->click();
    }), 2);
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownButton, button);
    QCOMPARE(controls, 23);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("; ")));
  }

  // Alt and the access key: a label's key focuses its field, a check box's
  // or radio button's key acts on it.
  void accessKeys() {
    const std::pair<char, int> focusKeys[] = {{'V', 568}, {'T', 567}, {'K', 565}, {'B', 563}, {'E', 562}};
    const std::pair<char, int> checkKeys[] = {{'D', 564}, {'Z', 561}, {'Y', 559}, {'H', 560}, {'L', 558},
                                              {'O', 557}, {'M', 556}, {'I', 550}, {'C', 569}, {'U', 570},
                                              {'N', 552}, {'A', 553}};
    BackupJob job = NamedJob();
    QStringList wrong;
    bool differential = false;
    // Access keys are shortcuts, which Qt delivers only in the active window, so the dialog is
    // made active before the first key.
    RunDialog(job, [&](QWidget* d) {
      d->activateWindow();
      QApplication::setActiveWindow(d);
      for (const auto& [key, id] : focusKeys) {
        QTest::keyClick(d, Qt::Key(key), Qt::AltModifier);
        QWidget* focused = d->focusWidget();
        // In a combo box the inner edit field has the focus and the id belongs to its parent, so
        // both are looked at.
        const bool inside = focused && (ControlId(focused) == id || ControlId(focused->parentWidget()) == id);
        if (!inside) wrong << QString("Alt+%1").arg(key);
      }
      for (const auto& [key, id] : checkKeys) {
        // The starting state depends on the defaults, so the test looks for a change and not for a
        // particular state.
        const bool before = Button(d, id)->isChecked();
        QTest::keyClick(d, Qt::Key(key), Qt::AltModifier);
        // A button's access key clicks it as an animated click (100 ms),
        // which a loaded machine may deliver late.
        for (int waited = 0; waited < 3000 && Button(d, id)->isChecked() == before; waited += 50)
          QTest::qWait(50);
        if (Button(d, id)->isChecked() == before) wrong << QString("Alt+%1").arg(key);
      }
      // A radio button's key cannot switch it off again, so here the wait is for the checked state
      // and not for a change.
      QTest::keyClick(d, Qt::Key_P, Qt::AltModifier);
      for (int waited = 0; waited < 3000 && !Button(d, 555)->isChecked(); waited += 50) QTest::qWait(50);
      differential = Button(d, 555)->isChecked();
      Button(d, 2)->click();
    });
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
    QVERIFY(differential);
  }

  // Tab walks the controls in the template's order (one stop for the
  // radio pair, on the checked one).
  void tabOrder() {
    BackupJob job = NamedJob();
    QList<int> order;
    RunDialog(job, [&](QWidget* d) {
      QApplication::setActiveWindow(d);
      Edit(d, 568)->setFocus();
      // The id is noted before Tab is pressed, so the first entry is 568 itself. There are 22
      // stops for 23 controls, because radio buttons 554 and 555 share one.
      for (int i = 0; i < 22; ++i) {
        QWidget* w = d->focusWidget();
        int id = ControlId(w);
        if (id < 0 && w) id = ControlId(w->parentWidget());  // a combo box's edit field
        order << id;
        QTest::keyClick(w, Qt::Key_Tab);
      }
      Button(d, 2)->click();
    });
    const QList<int> expected = {568, 551, 567, 566, 565, 564, 563, 562, 561, 559, 560,
                                 558, 557, 556, 550, 569, 570, 552, 554, 553, 1,   2};
    QCOMPARE(order, expected);
  }

  void firstOpeningAppliesDefaultsAndCancelKeepsTheRest() {
    BackupJob job{};
    // Unlike NamedJob, this leaves the mask empty and applies no defaults, so that the dialog
    // itself has to do it.
    StoreBackupJobTexts(job, "C:\\SETS\\A", "C:\\DATA\\", "");
    QString mask;
    bool dirscanShown = false;
    QCOMPARE(RunDialog(job, [&](QWidget* d) {
      mask = Edit(d, 565)->text();
      dirscanShown = Button(d, 561)->isChecked();
      // These edits must all be lost on Escape; only the defaults applied on opening may remain in
      // the job.
      Button(d, 557)->setChecked(true);
      Button(d, 555)->setChecked(true);
      Edit(d, 568)->setText(QStringLiteral("C:\\OTHER"));
      QTest::keyClick(d, Qt::Key_Escape);
    }), 2);
    QCOMPARE(mask, QStringLiteral("*.*"));
    QVERIFY(dirscanShown);
    // Built by the same calls with the defaults added, so the comparison fails both if the
    // defaults are missing and if an edit got through.
    BackupJob expected{};
    StoreBackupJobTexts(expected, "C:\\SETS\\A", "C:\\DATA\\", "");
    ApplyBackupJobDefaults(expected);
    QVERIFY(SameJob(job, expected));
  }

  // Each check box (and radio 555) sets its own bit and no other.
  void eachControlSetsItsBit_data() {
    QTest::addColumn<int>("control");
    QTest::addColumn<uint>("bit");
    const std::pair<int, uint32_t> table[] = {
        {561, BJ_DIRSCAN},         {559, BJ_NO_SYSTEM},       {560, BJ_NO_HIDDEN},
        {558, BJ_NO_READONLY},     {557, BJ_NO_COMPRESS},     {556, BJ_ARCHIVES_STORED},
        {550, BJ_IGNORE_OPEN_ERRORS}, {569, BJ_SPEED_PRIORITY}, {570, BJ_FLUSH_REGISTRY},
        {552, BJ_NO_WAIT_FIRST_MEDIUM}, {553, BJ_APPEND},     {555, BJ_DIFFERENTIAL}};
    for (const auto& [control, bit] : table)
      QTest::newRow(qPrintable(QString::number(control))) << control << uint(bit);
  }
  void eachControlSetsItsBit() {
    QFETCH(int, control);
    QFETCH(uint, bit);
    BackupJob job = NamedJob();
    QCOMPARE(RunDialog(job, [&](QWidget* d) {
      // Everything is switched off first, and 554 is chosen to release 555, so that the tested
      // control is the only source of a bit.
      for (int id : kCheckIds) qobject_cast<QCheckBox*>(FindControl(d, id))->setChecked(false);
      Button(d, 554)->setChecked(true);
      Button(d, control)->setChecked(true);
      Button(d, 1)->click();
    }), 1);
    // Compares the whole flag word, so an additional bit fails the test as much as a missing one.
    QCOMPARE(job.flags, uint32_t(bit));
    // And shown again from the bit.
    bool shown = false;
    RunDialog(job, [&](QWidget* d) {
      shown = Button(d, control)->isChecked();
      Button(d, 2)->click();
    });
    QVERIFY(shown);
  }

  // Enters the texts with the range box checked, runs, and looks at the stored numbers. The range
  // bit survives only if at least one of the boxes holds a date.
  void datesAsTyped() {
    struct Case {
      const char* name;
      const char* start;
      const char* end;
      bool rangeKept;
      uint16_t startPreset, startYear, startMonth, startDay;
      uint16_t endPreset, endYear, endMonth, endDay;
    };
    // A date needs all three numbers, so "1996/5" counts as none. Signs, blanks and trailing text
    // are accepted, and -1 ends up in the 16-bit day as 0xFFFF. Month 13 and day 40 are stored as
    // typed, because the values are not checked against the calendar.
    const Case cases[] = {
        {"date and empty end", "1996/5/3", "", true, 0, 1996, 5, 3, 0, 0, 0, 0},
        {"both empty", "", "", false, 0, 0, 0, 0, 0, 0, 0, 0},
        {"unparseable", "soon", "1996/5", false, 0, 0, 0, 0, 0, 0, 0, 0},
        {"signs and blanks", " +1997/ 12/-1 rest", "", true, 0, 1997, 12, 0xFFFF, 0, 0, 0, 0},
        {"impossible date kept", "1996/13/40", "", true, 0, 1996, 13, 40, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
      BackupJob job = NamedJob();
      QCOMPARE(RunDialog(job, [&](QWidget* d) {
        Button(d, 564)->setChecked(true);
        Combo(d, 563)->setEditText(QString::fromUtf8(c.start));
        Combo(d, 562)->setEditText(QString::fromUtf8(c.end));
        Button(d, 1)->click();
      }), 1);
      QVERIFY2(((job.flags & BJ_DATE_RANGE) != 0) == c.rangeKept, c.name);
      QVERIFY2(job.startPreset == c.startPreset && job.startYear == c.startYear &&
                   job.startMonth == c.startMonth && job.startDay == c.startDay,
               c.name);
      QVERIFY2(job.endPreset == c.endPreset && job.endYear == c.endYear && job.endMonth == c.endMonth &&
                   job.endDay == c.endDay,
               c.name);
      // Opened again, the range box must reflect the stored bit, so it appears unchecked when no
      // date was recognized.
      bool checked = true;
      RunDialog(job, [&](QWidget* d) {
        checked = Button(d, 564)->isChecked();
        Button(d, 2)->click();
      });
      QCOMPARE(checked, c.rangeKept);
    }
  }

  void presetKeepsTheExplicitDateAndShowsAgain() {
    BackupJob job = NamedJob();
    job.flags |= BJ_DATE_RANGE;
    job.endYear = 1998;
    job.endMonth = 7;
    job.endDay = 9;
    // A three-digit year shows the padding: the year field is four wide, so 996 appears with a
    // leading blank.
    job.startYear = 996;
    job.startMonth = 5;
    job.startDay = 3;
    QStringList presets;
    QString startShown;
    QCOMPARE(RunDialog(job, [&](QWidget* d) {
      for (int i = 0; i < Combo(d, 562)->count(); ++i) presets << Combo(d, 562)->itemText(i);
      startShown = Combo(d, 563)->currentText();
      // List index 6 is stored as preset 7, because presets count from 1 and 0 means that none is
      // chosen.
      Combo(d, 562)->setCurrentIndex(6);
      Button(d, 1)->click();
    }), 1);
    QCOMPARE(presets.size(), kDatePresetCount);
    for (int i = 0; i < kDatePresetCount; ++i) QCOMPARE(presets[i], QString::fromStdString(AnsiToUtf8Lossy(DatePresetText(i + 1))));
    QCOMPARE(presets[6], QStringLiteral("先月"));
    QCOMPARE(startShown, QStringLiteral(" 996/5/3"));  // "%4d/%d/%d"
    QCOMPARE(job.endPreset, uint16_t{7});
    // The explicit end date stays in the job beneath the preset, although the reopened box shows
    // the preset's text.
    QCOMPARE(job.endYear, uint16_t{1998});
    QCOMPARE(job.endMonth, uint16_t{7});
    QVERIFY(job.flags & BJ_DATE_RANGE);
    QString endShown;
    RunDialog(job, [&](QWidget* d) {
      endShown = Combo(d, 562)->currentText();
      Button(d, 2)->click();
    });
    QCOMPARE(endShown, QStringLiteral("先月"));
  }

  // Two runs on one job: switching the range off drops just the bit and keeps the dates, while
  // switching it on with empty boxes sets the dates to zero and drops the bit again.
  void uncheckedRangeKeepsOldDatesThenEmptyBoxesClearThem() {
    BackupJob job = NamedJob();
    job.flags |= BJ_DATE_RANGE;
    job.startPreset = 2;
    job.endYear = 1998;
    job.endMonth = 7;
    job.endDay = 9;
    QCOMPARE(RunDialog(job, [&](QWidget* d) {
      Button(d, 564)->setChecked(false);
      Button(d, 1)->click();
    }), 1);
    QVERIFY(!(job.flags & BJ_DATE_RANGE));
    QCOMPARE(job.startPreset, uint16_t{2});
    QCOMPARE(job.endYear, uint16_t{1998});
    // The placeholder "x" makes sure that the empty texts compared below were really read from the
    // boxes.
    QString start = "x", end = "x";
    QCOMPARE(RunDialog(job, [&](QWidget* d) {
      start = Combo(d, 563)->currentText();
      end = Combo(d, 562)->currentText();
      Button(d, 564)->setChecked(true);
      Button(d, 1)->click();
    }), 1);
    // The job still holds dates here, but with the range bit off the dialog shows neither of them.
    QCOMPARE(start, QString());
    QCOMPARE(end, QString());
    QVERIFY(!(job.flags & BJ_DATE_RANGE));
    QCOMPARE(job.startPreset, uint16_t{0});
    QCOMPARE(job.endYear, uint16_t{0});
    QCOMPARE(job.endMonth, uint16_t{0});
    QCOMPARE(job.endDay, uint16_t{0});
  }

  // An empty field is refused with its message and takes the focus; a
  // text the code page cannot hold, or a host path on no drive, is refused
  // with a message and nothing is stored.
  void refusedFieldsKeepTheDialogOpen_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("no save set") << 568 << QString() << MsgText(kMsgNoSaveSetName);
    QTest::newRow("no source") << 567 << QString() << MsgText(kMsgNoSourcePath);
    QTest::newRow("no mask") << 565 << QString() << MsgText(kMsgNoFileMask);
    QTest::newRow("not in the code page") << 567 << QStringLiteral("C:\\DATA\\\U0001F600")
                                          << MsgText(kMsgTextNotRepresentable).arg(QString());
    // The message column stays empty because the wording is compared only for rows with an empty
    // field; the other rows are checked for the icon, the focus and the unchanged job.
    QTest::newRow("mask not in the code page") << 565 << QStringLiteral("*.\u00E9") << QString();
  }
  void refusedFieldsKeepTheDialogOpen() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    BackupJob job = NamedJob();
    const BackupJob before = job;
    MessageBoxAnswers::SetNextAnswer(IDOK);
    bool stillOpen = false;
    int focused = 0;
    QCOMPARE(RunDialog(job, [&](QWidget* d) {
      Edit(d, field)->setText(text);
      Button(d, 1)->click();
      // The run button must not have closed the dialog, so the handler still has to end it with
      // Cancel, which explains the expected result of 2.
      stillOpen = d->isVisible();
      focused = ControlId(d->focusWidget());
      Button(d, 2)->click();
    }), 2);
    QVERIFY(stillOpen);
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
    const MessageBoxAnswers::Box& box = MessageBoxAnswers::Asked()[0];
    // The mask 0xF0 keeps the icon part of the style and ignores the buttons.
    QCOMPARE(box.style & 0xF0u, uint32_t{MB_ICONEXCLAMATION});
    if (text.isEmpty()) QCOMPARE(QString::fromStdString(AnsiToUtf8Lossy(box.text)), message);
    QCOMPARE(focused, field);
    QVERIFY(SameJob(job, before));
  }

  // Host paths are turned into drive paths by the table from init: vol/WEEK lies under B and
  // becomes B:\WEEK. The trailing slash of the source is kept as a backslash.
  void hostPathsGoThroughTheDriveTable() {
    BackupJob job = NamedJob();
    QCOMPARE(RunDialog(job, [&](QWidget* d) {
      Edit(d, 568)->setText(Path(QStringLiteral("vol/WEEK")));
      Edit(d, 567)->setText(Path(QStringLiteral("c/DATA/")));
      Button(d, 1)->click();
    }), 1);
    QCOMPARE(QString(job.saveSetName), QStringLiteral("B:\\WEEK"));
    QCOMPARE(QString(job.sourcePath), QStringLiteral("C:\\DATA\\"));
  }

  void nameFieldsTakeAtMost258Bytes() {
    BackupJob job = NamedJob();
    int saveSetBytes = 0, maskBytes = 0, dateBytes = 0;
    QCOMPARE(RunDialog(job, [&](QWidget* d) {
      Edit(d, 568)->clear();
      Edit(d, 568)->setFocus();
      // 140 characters would take 280 bytes, so the field has to stop accepting them along the
      // way.
      Type(Edit(d, 568), QString(140, QChar(0x3042)));  // あ: 2 bytes each
      saveSetBytes = Utf8ToAnsiLossy(Edit(d, 568)->text().toStdString()).size();
      Edit(d, 565)->clear();
      QTest::keyClicks(Edit(d, 565), QString(300, QLatin1Char('a')));
      maskBytes = Edit(d, 565)->text().size();
      Combo(d, 563)->lineEdit()->clear();
      QTest::keyClicks(Combo(d, 563)->lineEdit(), QString(30, QLatin1Char('1')));
      dateBytes = Combo(d, 563)->currentText().size();
      Button(d, 2)->click();
    }), 2);
    // Both counts follow from a limit of 259 bytes: 129 two-byte characters take 258, and a 130th
    // would need 260, so it is refused whole and not split. One-byte characters fill all 259.
    QCOMPARE(saveSetBytes, 258);
    QCOMPARE(maskBytes, 259);
    QCOMPARE(dateBytes, 19);
  }

  void referenceButtonsFillTheirFields() {
    BackupJob job = NamedJob();
    // The answers are used in the order queued: one for 551, one for 566, and a cancellation for
    // the second click on 551.
    RefDialogAnswers::SetNextAnswer(kRefConfirmed, "C:\\SETS\\FRIDAY");
    RefDialogAnswers::SetNextAnswer(kRefConfirmed, "C:\\DATA\\SUB\\");
    RefDialogAnswers::SetNextAnswer(kRefCancelled);
    QString afterCancel;
    QCOMPARE(RunDialog(job, [&](QWidget* d) {
      Button(d, 551)->click();
      Button(d, 566)->click();
      Button(d, 551)->click();  // cancelled: the field keeps its text
      afterCancel = Edit(d, 568)->text();
      Button(d, 1)->click();
    }), 1);
    QCOMPARE(afterCancel, QStringLiteral("C:\\SETS\\FRIDAY"));
    QCOMPARE(QString(job.saveSetName), QStringLiteral("C:\\SETS\\FRIDAY"));
    QCOMPARE(QString(job.sourcePath), QStringLiteral("C:\\DATA\\SUB\\"));
    // No answer left over means that each click really asked the reference dialog.
    QCOMPARE(RefDialogAnswers::PendingAnswers(), size_t{0});
  }

  // Button 1 of the main window: the dialog, then a multi-volume backup on
  // the worker thread with MEDIASET answered; a missing source and Cancel
  // start nothing.
  void backupCommandRunsOnTheWorker() {
    QDir().mkpath(Path(QStringLiteral("c/DATA/sub")));
    // Two files of 150000 random bytes, stored without compression through box 557, exceed the
    // 200000 set for drive B, so a second volume is needed.
    WriteRandomFile(Path(QStringLiteral("c/DATA/one.bin")), 150000, 1);
    WriteRandomFile(Path(QStringLiteral("c/DATA/sub/two.bin")), 150000, 2);
    // The job is global and keeps its content between runs, so it is cleared to make the dialog
    // start from nothing.
    std::memset(&TheBackupJob, 0, sizeof TheBackupJob);
    MainWindow main;
    main.show();
    ModalDriver driver;
    driver.On(QStringLiteral("backup"), [&](QWidget* d) {
      Edit(d, 568)->setText(QStringLiteral("B:\\WEEK"));
      Edit(d, 567)->setText(QStringLiteral("C:\\DATA\\"));
      Button(d, 552)->setChecked(true);
      Button(d, 557)->setChecked(true);
      Button(d, 1)->click();
    });
    int mediaRequests = 0;
    driver.On(QStringLiteral("mediaset"), [&](QWidget* d) {
      ++mediaRequests;
      Button(d, 1)->click();
    });
    main.Command(203);
    // The wait is first for the commands to be disabled and then for them to return. Waiting only
    // for the second would succeed at once, before the worker has started.
    QTRY_VERIFY(!main.CommandsEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(main.CommandsEnabled() && !main.Worker().Running(), 60000);
    QVERIFY(mediaRequests >= 1);
    QVERIFY(QFileInfo::exists(Path(QStringLiteral("vol/WEEK.002"))));
    QCOMPARE(QString(TheBackupJob.saveSetName), QStringLiteral("B:\\WEEK"));
    QString out;
    // Reads the finished set back through the tool's test command, so the backup is judged by its
    // content and not just by the files being there.
    QCOMPARE(Tlbx(*env_, {QStringLiteral("test"), Path(QStringLiteral("vol/WEEK"))}, &out), 0);
    QCOMPARE(InfoLines().back(), MsgText(kMsgRunDone));

    // A source that is gone is refused (2149) and Cancel starts nothing.
    driver.On(QStringLiteral("backup"), [&](QWidget* d) {
      Edit(d, 567)->setText(QStringLiteral("C:\\GONE\\"));
      Button(d, 1)->click();
    });
    // Forgets boxes recorded during the backup, so that the count of 1 below can only come from
    // the refused source.
    MessageBoxAnswers::Clear();
    MessageBoxAnswers::SetNextAnswer(IDOK);
    main.Command(123);
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
    QCOMPARE(MessageBoxAnswers::Asked()[0].style & 0xF0u, uint32_t{MB_ICONHAND});
    QVERIFY(QString::fromStdString(AnsiToUtf8Lossy(MessageBoxAnswers::Asked()[0].text)).contains("C:\\GONE\\"));
    driver.On(QStringLiteral("backup"), [&](QWidget* d) { Button(d, 2)->click(); });
    main.Command(123);
    // Still one box: cancelling asks nothing further and leaves the worker idle.
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
    QVERIFY(main.CommandsEnabled());
    QVERIFY(!main.Worker().Running() && !main.Worker().StartPending());
    // The dialog had already stored the missing path when the source was refused, and the later
    // Cancel does not bring the old one back.
    QCOMPARE(QString(TheBackupJob.sourcePath), QStringLiteral("C:\\GONE\\"));
  }
};

QTEST_MAIN(BackupDialogTest)
#include "backup_dialog_test.moc"
