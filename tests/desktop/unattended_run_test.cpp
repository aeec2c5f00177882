// tallybox FILE.PRC, as a schedule's or a user's start-up runs it: the run
// goes into the run history, and one that did not go well is shown on the
// desktop through a notification server of the test's own.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include "tests/desktop/window_test_fixture.h"

class UnattendedRunTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Environment> env_;

  QString Path(const QString& relative) const { return env_->Root() + QLatin1Char('/') + relative; }

  // A procedure that quits the application at its end, of one recipe
  // backing up src/ (which the caller may take away) into out/ (which the
  // desktop application, unlike tlbx, does not make).
  QString Procedure(const QString& name) {
    const QString prc = Path(name);
    QDir().mkpath(Path(QStringLiteral("src")));
    QDir().mkpath(Path(QStringLiteral("out")));
    QFile file(Path(QStringLiteral("src/a.txt")));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write("some bytes\n");
    file.close();
    if (Tlbx(*env_, {QStringLiteral("procedure"), QStringLiteral("create"), prc, QStringLiteral("--quit")}) != 0)
      return {};
    if (Tlbx(*env_, {QStringLiteral("procedure"), QStringLiteral("add"), prc, QStringLiteral("日次"),
                     Path(QStringLiteral("out/DAILY")), Path(QStringLiteral("src"))}) != 0)
      return {};
    return prc;
  }

  // tallybox PRC on a session bus of its own with the listener: the
  // notifications it received.
  QString RunOnABus(const QString& prc) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("TALLYBOX_HOME"), env_->Home());
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(e);
    const QString out = Path(QStringLiteral("notified.txt"));
    QFile::remove(out);
    p.start(QStringLiteral("dbus-run-session"),
            {QStringLiteral("--"), QStringLiteral(NOTIFICATION_LISTENER), out,
             QString::fromLocal8Bit(qgetenv("TALLYBOX_BINARY")), prc});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() == 125) {
      qWarning() << p.readAllStandardError();
      return QStringLiteral("(no run)");
    }
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("(no listener)");
    return QString::fromUtf8(file.readAll());
  }

  QStringList History() const {
    QFile file(env_->Home() + QStringLiteral("/history.jsonl"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

 private slots:
  void init() {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty())
      QSKIP("dbus-run-session is not installed (Debian package dbus)");
    env_ = std::make_unique<Environment>();
  }
  void cleanup() { env_.reset(); }

  void aFailedRunIsShownAndKept() {
    const QString prc = Procedure(QStringLiteral("fail.prc"));
    QVERIFY(!prc.isEmpty());
    QVERIFY(QDir(Path(QStringLiteral("src"))).removeRecursively());
    const QString calls = RunOnABus(prc);
    QCOMPARE(calls, QStringLiteral("app=Tallybox\nicon=tallybox\nsummary=手順ファイル fail.prc の実行は失敗しました\n"
                                   "body=設定項目 '日次'\\n%1\nurgency=2\ndesktop-entry=tallybox\n--\n")
                        .arg(prc));
    const QStringList history = History();
    QCOMPARE(history.size(), 1);
    QVERIFY2(history[0].contains(QStringLiteral("\"front_end\":\"tallybox\",\"command\":\"run\"")), qPrintable(history[0]));
    QVERIFY2(history[0].contains(QStringLiteral("\"result\":\"failed\",\"exit_status\":1")), qPrintable(history[0]));
    QVERIFY2(history[0].contains(QStringLiteral("\"procedure\":\"%1\",\"recipe\":\"日次\"").arg(prc)),
             qPrintable(history[0]));
  }

  void aRunThatWentWellIsKeptAndShownOnlyWhenAskedFor() {
    const QString prc = Procedure(QStringLiteral("good.prc"));
    QVERIFY(!prc.isEmpty());
    QCOMPARE(RunOnABus(prc), QString());
    QFile ini(env_->Home() + QStringLiteral("/TLBX32.INI"));
    QVERIFY(ini.open(QIODevice::Append));
    ini.write("[Generic]\r\nNotify=always\r\n");
    ini.close();
    QVERIFY(RunOnABus(prc).contains(QStringLiteral("summary=手順ファイル good.prc の実行は正常に終了しました\n")));
    const QStringList history = History();
    QCOMPARE(history.size(), 2);
    for (const QString& line : history) {
      QVERIFY2(line.contains(QStringLiteral("\"result\":\"ok\",\"exit_status\":0")), qPrintable(line));
      QVERIFY2(line.contains(QStringLiteral("\"entries\":2,")), qPrintable(line));
    }
  }
};

QTEST_MAIN(UnattendedRunTest)
#include "unattended_run_test.moc"
