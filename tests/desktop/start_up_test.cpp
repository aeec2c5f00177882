// The program's start: its command line, one instance per settings
// folder (with a socket left by a crash, and a folder too long for a
// socket name), and a procedure named on the command line.
#include <signal.h>

#include <QtTest>

#include "desktop/main/single_instance.h"
#include "desktop/main/start_up.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

QProcessEnvironment ProgramEnvironment(const QString& home, const QString& runtimeDir = {}) {
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert(QStringLiteral("TALLYBOX_HOME"), home);
  e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  if (runtimeDir.isEmpty()) {
    e.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  } else {
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
  }
  return e;
}

void Start(QProcess& p, const QProcessEnvironment& e, const QStringList& args = {}) {
  p.setProcessEnvironment(e);
  p.start(QString::fromLocal8Bit(qgetenv("TALLYBOX_BINARY")), args);
  QVERIFY(p.waitForStarted());
}

// Runs the program to its end: exit code, or -1 when it did not end.
int RunToEnd(const QProcessEnvironment& e, const QStringList& args, QString* err = nullptr) {
  QProcess p;
  p.setProcessEnvironment(e);
  p.start(QString::fromLocal8Bit(qgetenv("TALLYBOX_BINARY")), args);
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    return -1;
  }
  if (err) *err = QString::fromUtf8(p.readAllStandardError());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace

class StartUpTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Environment> env_;

  QString Path(const QString& name) const { return env_->Root() + QLatin1Char('/') + name; }

  // A procedure file that backs src up and asks the program to quit.
  QString QuittingProcedure() {
    QDir().mkpath(Path(QStringLiteral("src")));
    WriteRandomFile(Path(QStringLiteral("src/a.bin")), 5000, 7);
    const QString prc = Path(QStringLiteral("q.prc"));
    if (Tlbx(*env_, {QStringLiteral("procedure"), QStringLiteral("create"), prc, QStringLiteral("--quit")}) != 0 ||
        Tlbx(*env_, {QStringLiteral("procedure"), QStringLiteral("add"), prc, QStringLiteral("Q"),
                     Path(QStringLiteral("SET")), Path(QStringLiteral("src")), QStringLiteral("--no-wait-first")}) != 0) {
      return {};
    }
    return prc;
  }

 private slots:
  void init() { env_ = std::make_unique<Environment>(); }
  void cleanup() { env_.reset(); }

  // TERM and HUP end an idle application at once, with status 1.
  void anEndSignalEndsTheProgramWithStatusOne_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("TERM") << SIGTERM;
    QTest::newRow("HUP") << SIGHUP;
  }
  void anEndSignalEndsTheProgramWithStatusOne() {
    QFETCH(int, signal);
    QProcess p;
    Start(p, ProgramEnvironment(env_->Home()));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(env_->Home() + QStringLiteral("/TLBX32.socket")), 20000);
    ::kill(static_cast<pid_t>(p.processId()), signal);
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
  }

  void moreThanOneArgumentIsAUsageError() {
    QString err;
    QCOMPARE(RunToEnd(ProgramEnvironment(env_->Home()), {QStringLiteral("a.prc"), QStringLiteral("b.prc")}, &err), 2);
    QVERIFY(err.contains(QStringLiteral("usage")));
  }

  void secondStartFindsTheFirst() {
    const QProcessEnvironment e = ProgramEnvironment(env_->Home());
    QProcess first;
    Start(first, e);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(env_->Home() + QStringLiteral("/TLBX32.socket")), 20000);
    QCOMPARE(RunToEnd(e, {}), 0);
    // Blanks alone are no procedure file.
    QCOMPARE(RunToEnd(e, {QStringLiteral("  ")}), 0);
    // Given a procedure, the second start must not pass for its run.
    const QString prc = QuittingProcedure();
    QVERIFY(!prc.isEmpty());
    QString err;
    QCOMPARE(RunToEnd(e, {prc}, &err), 1);
    QVERIFY(err.contains(QStringLiteral("was not run")));
    QVERIFY(!QFileInfo::exists(Path(QStringLiteral("SET.001"))));
    QCOMPARE(first.state(), QProcess::Running);

    // A crash leaves the socket behind; the next start is the first again.
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished());
    QVERIFY(QFileInfo::exists(env_->Home() + QStringLiteral("/TLBX32.socket")));
    QCOMPARE(RunToEnd(e, {prc}), 0);
    QVERIFY(QFileInfo::exists(Path(QStringLiteral("SET.001"))));
  }

  void longSettingsFolderTakesARuntimeName() {
    const QString runtime = Path(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QString deep = env_->Home();
    while (deep.toLocal8Bit().size() < 120) deep += QStringLiteral("/deeper_folder");
    QDir().mkpath(deep);
    const QString name = SingleInstance::SocketName(deep, runtime);
    QVERIFY(name.startsWith(runtime + QStringLiteral("/tallybox-")));
    QVERIFY(name.toLocal8Bit().size() < 108);
    QVERIFY(SingleInstance::SocketName(deep, QString()).isEmpty());
    QCOMPARE(SingleInstance::SocketName(QStringLiteral("/h"), runtime), QStringLiteral("/h/TLBX32.socket"));
    // Another folder gets another name.
    QVERIFY(SingleInstance::SocketName(deep + QStringLiteral("x"), runtime) != name);

    const QProcessEnvironment e = ProgramEnvironment(deep, runtime);
    QProcess first;
    Start(first, e);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(name), 20000);
    QCOMPARE(RunToEnd(e, {}), 0);
    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
  }

  void noDisplayIsSaidBeforeQtIsAsked() {
    // The X platform with no server to reach: said on stderr in the
    // locale's language, naming tlbx, with the status of its own.
    struct Case {
      const char* lang;
      const char* display;  // nullptr: unset
      const char* says;
    } cases[] = {
        {"C", nullptr, "no display was found"},
        {"C.UTF-8", ":97", "no display was found"},
        {"ja_JP.UTF-8", nullptr, "ディスプレイが見つかりません"},
    };
    for (const Case& c : cases) {
      QProcessEnvironment e = ProgramEnvironment(env_->Home());
      e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
      e.remove(QStringLiteral("LC_ALL"));
      e.remove(QStringLiteral("LC_MESSAGES"));
      e.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));
      if (c.display) {
        e.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
      } else {
        e.remove(QStringLiteral("DISPLAY"));
      }
      QString err;
      QCOMPARE(RunToEnd(e, {}, &err), kNoDisplayStatus);
      QVERIFY2(err.contains(QString::fromUtf8(c.says)), qPrintable(err));
      QVERIFY2(err.contains(QStringLiteral("tlbx")), qPrintable(err));
      QVERIFY2(!err.contains(QStringLiteral("Reinstalling")), qPrintable(err));
    }
    // A platform that needs no display still starts (and answers a second start).
    const QProcessEnvironment offscreen = ProgramEnvironment(env_->Home());
    QProcess first;
    Start(first, offscreen);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(env_->Home() + QStringLiteral("/TLBX32.socket")), 20000);
    first.kill();
    first.waitForFinished();
  }

  void procedureArgumentBecomesADrivePath() {
    char out[kMaxPath];
    std::string why;
    QVERIFY(ProcedureArgument("/tmp/daily.prc", out, &why));
    QCOMPARE(QString::fromLatin1(out), QStringLiteral("Z:\\tmp\\daily.prc"));
    QVERIFY(ProcedureArgument("C:\\PRC\\A.PRC", out, &why));
    QCOMPARE(QString::fromLatin1(out), QStringLiteral("C:\\PRC\\A.PRC"));
    QVERIFY(!ProcedureArgument("/tmp/caf\xc3\xa9.prc", out, &why));
    QVERIFY(!why.empty());
    QVERIFY(!ProcedureArgument("/tmp/" + std::string(300, 'a'), out, &why));
  }

  void unreadableProcedureLeavesTheWindowIdle() {
    // Message 2089 is shown and the program keeps running: it answers a
    // second start, and ends only when told.
    const QProcessEnvironment e = ProgramEnvironment(env_->Home());
    QProcess first;
    Start(first, e, {Path(QStringLiteral("missing.prc"))});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(env_->Home() + QStringLiteral("/TLBX32.socket")), 20000);
    QTest::qWait(300);
    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
  }
};

QTEST_MAIN(StartUpTest)
#include "start_up_test.moc"
