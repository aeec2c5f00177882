/*
 * Drives the log option dialog through its controls and checks which rows are enabled, where the
 * focus lands and what OK leaves in the log globals and in the Logfile section of the settings.
 * Each test sets LogAction before the dialog opens, because its opening state follows from it.
 * RunDialog then passes the open dialog to a lambda that copies what it sees into locals, and the
 * comparisons wait until the dialog has closed.
 */
#include <QLineEdit>
#include <QPushButton>
#include <cstring>

#include "desktop/settings/logoption_dialog.h"
#include "settings/settings.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

// Which of 903, 902, 900, 901 are enabled, as "1100".
QString Enabled(QWidget* d) {
  // The digits come in pairs: 903 and its browse button 902 first, then 900 and its browse button
  // 901. "0011" therefore means that only the named row can be used.
  QString s;
  for (int id : {903, 902, 900, 901}) s += Control<QWidget>(d, id)->isEnabled() ? '1' : '0';
  return s;
}

// Returns 0 when no choice is checked; no row expects that value, so a dialog without a choice
// fails.
int Checked(QWidget* d) {
  for (int id : {906, 905, 904})
    if (Control<QAbstractButton>(d, id)->isChecked()) return id;
  return 0;
}

}  // namespace

class LogOptionDialogTest : public QObject {
  Q_OBJECT
  TempRoot* root_ = nullptr;
  WindowHost* host_ = nullptr;

 private slots:
  void init() {
    root_ = new TempRoot;
    host_ = new WindowHost;
    ResetSettings();
    // Both paths are filled so that a test can tell a kept path from a cleared one.
    std::strcpy(LogAutoPath, "C:\\LOGS\\");
    std::strcpy(LogName, "C:\\LOGS\\ONE.LOG");
    // Answers are queued, so one left by an earlier test would go to the next browse button.
    RefDialogAnswers::Clear();
  }
  void cleanup() {
    delete host_;
    delete root_;
    ResetSettings();
  }

  // Opening with an Action, and clicking each choice: the enabling table.
  void choicesEnableTheirRowAndMoveTheFocus_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("enabledAtStart");
    QTest::newRow("none") << 0 << 906 << "0000";
    QTest::newRow("automatic") << 1 << 905 << "1100";
    QTest::newRow("named") << 2 << 904 << "0011";
    // An Action outside 0 to 2 opens as automatic, whether it is above the range or negative.
    QTest::newRow("edited 7") << 7 << 905 << "1100";
    QTest::newRow("edited -1") << -1 << 905 << "1100";
  }
  void choicesEnableTheirRowAndMoveTheFocus() {
    QFETCH(int, action);
    QFETCH(int, shown);
    QFETCH(QString, enabledAtStart);
    LogAction = action;
    int checked = 0, focusAtStart = 0;
    QString atStart, texts;
    QStringList afterClicks;
    RunDialog([] { return LogOptionDialog(nullptr); }, [&](QWidget* d) {
      checked = Checked(d);
      atStart = Enabled(d);
      focusAtStart = ControlId(d->focusWidget());
      texts = Control<QLineEdit>(d, 903)->text() + "|" + Control<QLineEdit>(d, 900)->text();
      // The dialog is not reopened between clicks, so each step also has to disable the row that
      // the step before enabled.
      for (int id : {906, 905, 904}) {
        ClickId(d, id);
        afterClicks << Enabled(d) + "@" + QString::number(ControlId(d->focusWidget()));
      }
    });
    QCOMPARE(checked, shown);
    QCOMPARE(atStart, enabledAtStart);
    // On opening, the focus is on the checked choice itself; a click on 905 or 904 moves it into
    // that row's field.
    QCOMPARE(focusAtStart, shown);
    QCOMPARE(texts, Utf8("C:\\LOGS\\|C:\\LOGS\\ONE.LOG"));
    QCOMPARE(afterClicks, (QStringList{"0000@906", "1100@903", "0011@900"}));
  }

  void okStoresTheChoice_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("choice");  // 0: no click
    QTest::addColumn<QString>("autoPath");
    QTest::addColumn<QString>("logName");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("written");
    QTest::newRow("none keeps the paths") << 1 << 906 << "" << "" << true << 0 << "0";
    QTest::newRow("automatic") << 0 << 905 << "C:\\A\\" << "" << true << 0 << "1";
    QTest::newRow("automatic, empty path") << 0 << 905 << "" << "C:\\N.LOG" << false << 903 << "<none>";
    QTest::newRow("named") << 0 << 904 << "" << "C:\\N.LOG" << true << 0 << "2";
    QTest::newRow("named, empty name") << 0 << 904 << "C:\\A\\" << "" << false << 900 << "<none>";
    // Without a click on a choice, an Action of 5 is stored again as 5; picking automatic replaces
    // it with 1. It still needs a path, as the last row shows.
    QTest::newRow("edited value kept") << 5 << 0 << "C:\\A\\" << "" << true << 0 << "5";
    QTest::newRow("edited value, automatic picked") << 5 << 905 << "C:\\A\\" << "" << true << 0 << "1";
    QTest::newRow("edited value, empty path") << 5 << 0 << "" << "" << false << 903 << "<none>";
  }
  void okStoresTheChoice() {
    QFETCH(int, before);
    QFETCH(int, choice);
    QFETCH(QString, autoPath);
    QFETCH(QString, logName);
    QFETCH(bool, closes);
    QFETCH(int, focus);
    QFETCH(QString, written);
    LogAction = before;
    bool open = false;
    int focused = 0;
    const int result = RunDialog([] { return LogOptionDialog(nullptr); }, [&](QWidget* d) {
      if (choice != 0) ClickId(d, choice);
      // For 906 the fields keep their opening texts, so the checks below can show that choosing no
      // log does not erase the paths.
      if (choice != 906) {
        Control<QLineEdit>(d, 903)->setText(autoPath);
        Control<QLineEdit>(d, 900)->setText(logName);
      }
      ClickId(d, 1);
      open = d->isVisible();
      focused = ControlId(d->focusWidget());
    });
    // Result 2 belongs to a dialog that OK did not close and that was cancelled afterwards.
    QCOMPARE(result, closes ? 1 : 2);
    QCOMPARE(QString::fromStdString(IniValue("Logfile", "Action")), written);
    if (closes) {
      QCOMPARE(QString::number(LogAction), written);
      if (choice == 906) {
        QCOMPARE(std::string(LogAutoPath), std::string("C:\\LOGS\\"));
        QCOMPARE(IniValue("Logfile", "LogName"), std::string("C:\\LOGS\\ONE.LOG"));
      } else {
        QCOMPARE(QString::fromLatin1(LogAutoPath), autoPath);
        QCOMPARE(QString::fromLatin1(LogName), logName);
      }
    } else {
      QVERIFY(open);
      QCOMPARE(focused, focus);
      // Nothing changed in memory.
      QCOMPARE(LogAction, before);
      QCOMPARE(std::string(LogAutoPath), std::string("C:\\LOGS\\"));
    }
  }

  void browseButtonsFillTheirFields() {
    LogAction = 1;
    // The answers are used in the order they are queued: the first goes to 902, the second to 901.
    RefDialogAnswers::SetNextAnswer(1, "C:\\PICKED\\");
    RefDialogAnswers::SetNextAnswer(1, "C:\\PICKED\\DAY.LOG");
    QString autoPath, logName;
    RunDialog([] { return LogOptionDialog(nullptr); }, [&](QWidget* d) {
      ClickId(d, 902);
      // With LogAction 1 the named row starts disabled, so 904 has to be chosen before 901 can
      // react.
      ClickId(d, 904);
      ClickId(d, 901);
      autoPath = Control<QLineEdit>(d, 903)->text();
      logName = Control<QLineEdit>(d, 900)->text();
    });
    QCOMPARE(autoPath, Utf8("C:\\PICKED\\"));
    QCOMPARE(logName, Utf8("C:\\PICKED\\DAY.LOG"));
  }
};

QTEST_MAIN(LogOptionDialogTest)
#include "logoption_dialog_test.moc"
