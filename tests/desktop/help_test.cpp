// Help: the manual is looked for where an installed program keeps it, and
// in the sources only by a program of the build tree; when the manual or
// a program to show it cannot be found, a message box names the file.
#include <QDir>
#include <QFile>
#include <QtTest>

#include "desktop/main/main_window.h"
#include "desktop/main/manual_location.h"
#include "inspect/index_list.h"
#include "shell/message_ids.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

void WriteFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions = {}) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();
  if (permissions) QVERIFY(f.setPermissions(permissions));
}

// Message id's text with the file put in, as the box must show it.
std::string Said(MessageId id, const QString& file) {
  char text[1024];
  std::snprintf(text, sizeof text, msg(id), Utf8ToAnsiLossy(file.toStdString()).c_str());
  return text;
}

}  // namespace

class HelpTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Environment> env_;
  std::unique_ptr<MainWindow> main_;
  QByteArray path_;

  QString Path(const QString& name) const { return env_->Root() + QLatin1Char('/') + name; }

 private slots:
  void init() {
    env_ = std::make_unique<Environment>();
    main_ = std::make_unique<MainWindow>();
    path_ = qgetenv("PATH");
  }
  void cleanup() {
    qputenv("PATH", path_);
    main_.reset();
    IndexListClear();
    env_.reset();
  }

  void manualFolderByWhereTheProgramIs() {
    const QString source = Path(QStringLiteral("src/doc/manual"));
    WriteFile(source + QStringLiteral("/index.html"), "<html>");
    WriteFile(Path(QStringLiteral("usr/share/doc/tallybox/manual/index.html")), "<html>");
    QDir().mkpath(Path(QStringLiteral("usr/bin")));
    QDir().mkpath(Path(QStringLiteral("build/desktop")));
    QDir().mkpath(Path(QStringLiteral("opt/bin")));
    struct Case {
      const char* programDir;
      const char* buildTree;
      const char* found;  // "" for none
    } cases[] = {
        {"usr/bin", "build", "usr/share/doc/tallybox/manual"},    // installed
        {"build/desktop", "build", "src/doc/manual"},             // the build tree
        {"opt/bin", "build", ""},                                 // installed elsewhere, no manual
        {"opt/bin", "", ""},
        {"build/desktop", "buil", ""},                            // a name that only begins alike
    };
    for (const Case& c : cases) {
      const QString buildTree = *c.buildTree ? Path(QString::fromLatin1(c.buildTree)) : QString();
      const QString found = ManualFolderFor(Path(QString::fromLatin1(c.programDir)), buildTree, source);
      QCOMPARE(found, *c.found ? Path(QString::fromLatin1(c.found)) : QString());
    }
    // This program is one of the build tree's.
    QVERIFY(QFileInfo::exists(ManualFolder() + QStringLiteral("/index.html")));
  }

  void noViewerIsSaid() {
    // xdg-open that finds nothing to show the file with (status 3, as
    // xdg-open's own), one that shows it, and none at all.
    const QString bin = Path(QStringLiteral("bin"));
    const QString opened = Path(QStringLiteral("opened"));
    const QString file = MainWindow::HelpUrl(HelpPage::kIndex).toLocalFile();
    QVERIFY(QFileInfo::exists(file));
    const QFile::Permissions runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    struct Case {
      const char* script;  // nullptr: no xdg-open
      bool said;
    } cases[] = {
        {"#!/bin/sh\necho \"$1\" > '{opened}'\nexit 3\n", true},
        {"#!/bin/sh\necho \"$1\" > '{opened}'\nexit 0\n", false},
        {nullptr, true},
    };
    for (const Case& c : cases) {
      QDir(bin).removeRecursively();
      QDir().mkpath(bin);
      QFile::remove(opened);
      if (c.script) {
        WriteFile(bin + QStringLiteral("/xdg-open"), QByteArray(c.script).replace("{opened}", opened.toUtf8()), runnable);
      }
      qputenv("PATH", bin.toUtf8());
      MessageBoxAnswers::Clear();
      MessageBoxAnswers::SetNextAnswer(IDOK);
      main_->SetUrlOpenerForTesting(nullptr);
      QVERIFY(main_->OpenHelp(HelpPage::kIndex));
      if (c.script) {
        QTRY_VERIFY(QFileInfo::exists(opened));
        QFile f(opened);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()).trimmed(), file);
      }
      if (c.said) {
        QTRY_COMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
        QCOMPARE(MessageBoxAnswers::Asked()[0].text, Said(kMsgNoManualViewer, file));
      } else {
        QTest::qWait(300);
        QVERIFY(MessageBoxAnswers::Asked().empty());
      }
    }
    // An opener that fails at once is said the same way.
    MessageBoxAnswers::Clear();
    MessageBoxAnswers::SetNextAnswer(IDOK);
    main_->SetUrlOpenerForTesting([](const QUrl&) { return false; });
    QVERIFY(!main_->OpenHelp(HelpPage::kHelpOnHelp));
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
    QCOMPARE(MessageBoxAnswers::Asked()[0].text,
             Said(kMsgNoManualViewer, MainWindow::HelpUrl(HelpPage::kHelpOnHelp).toLocalFile()));
  }
};

QTEST_MAIN(HelpTest)
#include "help_test.moc"
