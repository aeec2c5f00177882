// The desktop application from end to end, offscreen, every step through
// its menu command and dialogs: a backup through BACKUP onto a drive that
// holds 200,000 bytes per volume (MEDIASET answered), a view and a test
// through VIEWTEST, an index list created, a selection restored through
// RESTORE and INDEXLIST, a procedure of two recipes built in PROCEDIT,
// saved, loaded and run; the restored files compared with the sources.
#include <QCheckBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "desktop/common/dialog_template.h"
#include "desktop/main/main_window.h"
#include "desktop/main/worker_thread.h"
#include "inspect/index_list.h"
#include "procedures/recipe.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

void Click(QWidget* dialog, int id) { ClickId(dialog, id); }

// A click that opens a further dialog: made after the driver's handler has
// returned, so the driver can answer the dialog it opens.
void ClickLater(QWidget* dialog, int id) {
  QAbstractButton* button = Control<QAbstractButton>(dialog, id);
  QTimer::singleShot(0, button, [button] { button->click(); });
}

void Tick(QWidget* dialog, int id, bool on) {
  if (Control<QCheckBox>(dialog, id)->isChecked() != on) Click(dialog, id);
}

void SetText(QWidget* dialog, int id, const QString& text) { Control<QLineEdit>(dialog, id)->setText(text); }

QByteArray Contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Host paths of the files below dir, relative to it.
QStringList FilesBelow(const QString& dir) {
  QStringList files;
  QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(dir).relativeFilePath(it.next());
  files.sort();
  return files;
}

}  // namespace

class EndToEndTest : public QObject {
  Q_OBJECT
  std::unique_ptr<Environment> env_;
  std::unique_ptr<MainWindow> main_;
  std::unique_ptr<ModalDriver> driver_;
  int mediaRequests_ = 0;

  QString Path(const QString& relative) const { return env_->Root() + "/" + relative; }

  // A command, then until its run has ended and its thread returned.
  void RunCommand(uint32_t command) {
    main_->Command(command);
    QTRY_VERIFY_WITH_TIMEOUT(main_->CommandsEnabled(), 120000);
    main_->Worker().WaitIdle();
  }

  QString LastLine() const {
    const QStringList lines = InfoLines();
    return lines.isEmpty() ? QString() : lines.last();
  }

 private slots:
  void init() {
    env_ = std::make_unique<Environment>(std::vector<std::string>{"C={root}/c", "B={root}/vol,size=200000"});
    QDir().mkpath(Path("c/src/sub"));
    QDir().mkpath(Path("vol"));
    WriteRandomFile(Path("c/src/one.bin"), 150000, 1);
    WriteRandomFile(Path("c/src/sub/two.bin"), 120000, 2);
    QFile text(Path("c/src/sub/") + QString::fromUtf8("データ.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    for (int i = 0; i < 2000; ++i) text.write("a line that compresses well, over and over again\n");
    text.close();
    main_ = std::make_unique<MainWindow>();
    main_->show();
    driver_ = std::make_unique<ModalDriver>();
    // Every medium request is answered with 続ける; every box with its default.
    driver_->On("mediaset", [this](QWidget* d) {
      ++mediaRequests_;
      Click(d, 1);
    });
    driver_->On("msgbox", [](QWidget* d) {
      for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->isDefault()) return b->click();
    });
  }
  void cleanup() {
    driver_.reset();
    if (main_) main_->Worker().WaitIdle();
    main_.reset();
    IndexListClear();
    FreeRecipes();
    env_.reset();
  }

  void backupViewTestIndexRestoreAndProcedure() {
    // 1. BACKUP onto B:, three volumes of at most 200,000 bytes.
    driver_->On("backup", [](QWidget* d) {
      SetText(d, 568, "B:\\SET");
      SetText(d, 567, "C:\\src");
      Tick(d, 557, true);  // stored: the volumes fill as the sizes say
      Click(d, 1);
    });
    RunCommand(123);
    QVERIFY(QFileInfo::exists(Path("vol/SET.002")));
    QVERIFY2(mediaRequests_ >= 1, qPrintable(driver_->Seen().join(' ')));
    QVERIFY(QFileInfo(Path("vol/SET.001")).size() <= 200000);

    // 2. View and test through VIEWTEST; the test offers the view's name.
    QString offered;
    driver_->On("viewtest", [&](QWidget* d) {
      offered = Control<QLineEdit>(d, 582)->text();
      if (offered.isEmpty()) SetText(d, 582, "B:\\SET");
      Click(d, 1);
    });
    RunCommand(120);
    QCOMPARE(LastLine(), MsgText(kMsgRunDone));
    QVERIFY2(InfoLines().join('\n').contains("two.bin"), qPrintable(InfoLines().join('\n')));
    RunCommand(119);
    QCOMPARE(offered, QStringLiteral("B:\\SET"));
    QCOMPARE(LastLine(), MsgText(kMsgRunDone));

    // 3. The index list of the set.
    RunCommand(125);
    QCOMPARE(IndexListCount(), 3u);
    QCOMPARE(std::string(TheIndexList.header.linkedSaveSetName), std::string("B:\\SET"));

    // 4. RESTORE with the index list: two of the three files chosen in INDEXLIST.
    driver_->On("restore", [this](QWidget* d) {
      Tick(d, 531, true);  // the linked name comes into 529
      SetText(d, 530, Path("c/out"));  // a host path, mapped to C:\out
      ClickLater(d, 1);
    });
    QStringList chosen;
    driver_->On("indexlist", [&](QWidget* d) {
      QListWidget* list = Control<QListWidget>(d, 791);
      for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text().endsWith("one.bin")) continue;
        list->item(row)->setSelected(true);
        chosen << list->item(row)->text().mid(3);
      }
      Click(d, 794);
      Click(d, 1);
    });
    RunCommand(121);
    QCOMPARE(chosen.size(), 2);
    const QStringList restored = FilesBelow(Path("c/out"));
    QCOMPARE(restored.size(), 2);
    for (const QString& file : restored) {
      QVERIFY2(!file.endsWith("one.bin"), qPrintable(file));
      const QString source = Path("c/src/sub/") + QFileInfo(file).fileName();
      QCOMPARE(Contents(Path("c/out/") + file), Contents(source));
    }

    // 5. PROCEDIT: two recipes, each a title in PROCTITLE and a job in BACKUP.
    const QStringList titles{"first", "second"};
    const QStringList sources{"C:\\src", "C:\\src\\sub"};
    int recipe = 0;
    driver_->On("procedit", [&](QWidget* d) {
      ClickLater(d, recipe < 2 ? 851 : 2);  // New, New, Close
    });
    driver_->On("proctitle", [&](QWidget* d) {
      SetText(d, 840, titles[recipe]);
      Click(d, 1);
    });
    driver_->On("backup", [&](QWidget* d) {
      SetText(d, 568, QString("C:\\procsets\\P%1").arg(recipe + 1));
      SetText(d, 567, sources[recipe]);
      Tick(d, 552, true);
      ++recipe;
      Click(d, 1);
    });
    main_->Command(104);
    QCOMPARE(RecipeList.size(), size_t{2});

    // Saved, forgotten, loaded again.
    QDir().mkpath(Path("c/procs"));
    QDir().mkpath(Path("c/procsets"));
    RefDialogAnswers::SetNextAnswer(1, "C:\\procs\\TWO.PRC");
    main_->Command(102);
    QVERIFY(QFileInfo::exists(Path("c/procs/TWO.PRC")));
    FreeRecipes();
    RefDialogAnswers::SetNextAnswer(1, "C:\\procs\\TWO.PRC");
    main_->Command(103);
    QCOMPARE(RecipeList.size(), size_t{2});
    QString listed;
    QCOMPARE(Tlbx(*env_, {"procedure", "list", Path("c/procs/TWO.PRC")}, &listed), 0);
    QVERIFY2(listed.contains("first") && listed.contains("second"), qPrintable(listed));

    // Run from the editor.
    driver_->On("procedit", [](QWidget* d) { Click(d, 1); });
    main_->Command(104);
    QTRY_VERIFY_WITH_TIMEOUT(!main_->CommandsEnabled(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(main_->CommandsEnabled(), 120000);
    main_->Worker().WaitIdle();
    QString tested;
    QVERIFY2(Tlbx(*env_, {"test", "C:\\procsets\\P1"}, &tested) == 0, qPrintable(InfoLines().join('\n') + tested));
    QVERIFY2(Tlbx(*env_, {"test", "C:\\procsets\\P2"}, &tested) == 0, qPrintable(tested));
    QString viewed;
    QCOMPARE(Tlbx(*env_, {"view", "C:\\procsets\\P2"}, &viewed), 0);
    QVERIFY2(viewed.contains("two.bin") && !viewed.contains("one.bin"), qPrintable(viewed));
  }
};

QTEST_MAIN(EndToEndTest)
#include "end_to_end_test.moc"
