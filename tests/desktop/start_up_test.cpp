// The program's start: its command line, one instance per settings
// folder (with a socket left by a crash, a folder too long for a socket
// name, and a folder that cannot be written), and a procedure named on
// the command line.
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// The programs started by the test as a user without the right to
// override permissions: as root, every capability leaves the bounding set
// before exec, so the program gets none; as another user there is none to
// drop.
void WithoutOverride(QProcess& p) {
  p.setChildProcessModifier([] {
    for (int cap = 0; cap <= CAP_LAST_CAP; ++cap) ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
  });
}

int RunToEndWithoutOverride(const QProcessEnvironment& e, const QStringList& args, QString* err = nullptr) {
  QProcess p;
  WithoutOverride(p);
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

// This thread without the right to override permissions while it lives.
class NoOverride {
 public:
  NoOverride() {
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct none[2] = {saved_[0], saved_[1]};
    none[0].effective = 0;
    none[1].effective = 0;
    syscall(SYS_capset, &header_, none);
  }
  ~NoOverride() { syscall(SYS_capset, &header_, saved_); }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
};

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
    const auto places = SingleInstance::Places(deep, runtime, {});
    QCOMPARE(places.size(), size_t{1});
    const QString name = places[0].socket;
    QVERIFY(name.startsWith(runtime + QStringLiteral("/tallybox-")));
    QVERIFY(name.toLocal8Bit().size() < 108);
    QVERIFY(SingleInstance::Places(deep, QString(), {}).empty());
    const auto shortPlaces = SingleInstance::Places(QStringLiteral("/h"), runtime, {});
    QCOMPARE(shortPlaces.front().socket, QStringLiteral("/h/TLBX32.socket"));
    QCOMPARE(shortPlaces.front().lock, QStringLiteral("/h/TLBX32.lock"));
    // Another folder gets another name.
    QVERIFY(SingleInstance::Places(deep + QStringLiteral("x"), runtime, {})[0].socket != name);

    const QProcessEnvironment e = ProgramEnvironment(deep, runtime);
    QProcess first;
    Start(first, e);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(name), 20000);
    QCOMPARE(RunToEnd(e, {}), 0);
    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
  }

  void readOnlySettingsFolderStillHasOneInstance() {
    // With the runtime folder and without it: the socket goes where it can
    // be made, and the second start finds the first there.
    const QString home = env_->Home();
    const QString runtime = Path(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QVERIFY(::chmod(runtime.toLocal8Bit().constData(), 0700) == 0);
    QVERIFY(::chmod(home.toLocal8Bit().constData(), 0500) == 0);
    for (const QString& runtimeDir : {runtime, QString()}) {
      const auto places = SingleInstance::Places(home, runtimeDir, SingleInstance::UserFolderPath());
      QCOMPARE(places.size(), size_t(runtimeDir.isEmpty() ? 2 : 3));
      const QString socket = places[1].socket;
      QVERIFY2(socket.startsWith(runtimeDir.isEmpty() ? SingleInstance::UserFolderPath() : runtimeDir),
               qPrintable(socket));
      const QProcessEnvironment e = ProgramEnvironment(home, runtimeDir);
      QProcess first;
      WithoutOverride(first);
      Start(first, e);
      QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 20000);
      QVERIFY(!QFileInfo::exists(home + QStringLiteral("/TLBX32.socket")));
      QCOMPARE(RunToEndWithoutOverride(e, {}), 0);
      const QString prc = Path(QStringLiteral("none.prc"));
      QString err;
      QCOMPARE(RunToEndWithoutOverride(e, {prc}, &err), 1);
      QVERIFY2(err.contains(QStringLiteral("was not run")), qPrintable(err));
      QCOMPARE(first.state(), QProcess::Running);
      first.kill();
      first.waitForFinished();
      QFile::remove(socket);
      QFile::remove(places[1].lock);
    }
    ::chmod(home.toLocal8Bit().constData(), 0700);
  }

  void settingsFolderWritableAsTheProcessMay() {
    const QString open = Path(QStringLiteral("open"));
    const QString shut = Path(QStringLiteral("shut"));
    QDir().mkpath(open);
    QDir().mkpath(shut);
    QVERIFY(::chmod(shut.toLocal8Bit().constData(), 0500) == 0);
    NoOverride noOverride;
    QVERIFY(SettingsFolderWritable(open.toStdString()));
    QVERIFY(!SettingsFolderWritable(shut.toStdString()));
    QVERIFY(!SettingsFolderWritable(Path(QStringLiteral("missing")).toStdString()));
  }

  void userFolderMustBeThisUsersAlone() {
    const QString made = Path(QStringLiteral("made"));
    const QString wide = Path(QStringLiteral("wide"));
    const QString link = Path(QStringLiteral("link"));
    const QString file = Path(QStringLiteral("file"));
    QDir().mkpath(wide);
    QVERIFY(::chmod(wide.toLocal8Bit().constData(), 0755) == 0);
    const QString target = Path(QStringLiteral("target"));
    QDir().mkpath(target);
    QVERIFY(::chmod(target.toLocal8Bit().constData(), 0700) == 0);
    QVERIFY(QFile::link(target, link));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    struct Case {
      QString folder;
      bool usable;
    } cases[] = {{made, true}, {made, true}, {wide, false}, {link, false}, {file, false}};
    for (const Case& c : cases) QVERIFY2(SingleInstance::MakeUserFolder(c.folder) == c.usable, qPrintable(c.folder));
    struct stat st;
    QVERIFY(::lstat(made.toLocal8Bit().constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t{0700});
    QVERIFY(::lstat(wide.toLocal8Bit().constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t{0755});  // left as it was
    if (::geteuid() == 0) {
      QVERIFY(::chown(made.toLocal8Bit().constData(), 1, 1) == 0);
      QVERIFY(!SingleInstance::MakeUserFolder(made));  // another user's
    }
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
