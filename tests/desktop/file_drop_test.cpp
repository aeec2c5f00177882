// Files dropped on the main window: what each kind of file leads to, the
// messages, and when drops are taken at all.
#include <QMimeData>
#include <QtTest>

#include "desktop/main/main_window.h"
#include "inspect/index_list.h"
#include "savesets/file_info.h"
#include "tests/desktop/window_test_fixture.h"

// Each test gets a fresh environment and a shown main window, drops files made by init, and judges
// the outcome by the boxes asked for, the loaded index list and whether commands are still
// enabled.
class FileDropTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Environment> env_;
  // Declared after the environment and reset before it in cleanup, so the window is gone before
  // the environment is taken down.
  std::unique_ptr<MainWindow> main_;

  QString Path(const QString& name) const { return env_->Root() + QLatin1Char('/') + name; }

  // The message numbers of the boxes asked for, in order.
  static QList<int> Asked() {
    // Turns box texts back into message numbers by trying 1 to 149 in turn; the lowest match wins,
    // and a text that matches none gives -1.
    QList<int> numbers;
    for (const auto& box : MessageBoxAnswers::Asked()) {
      int found = -1;
      for (int n = 1; n < 150; ++n) {
        const std::string text = msg(n);
        // Boxes that name the file start with the name: compare the rest.
        const size_t cut = text.find("%s");
        // For a message with "%s" only the part after it is compared, with the end of the box
        // text. Given "%s is bad", the tail is the 7 characters " is bad". The size test keeps the
        // start position from going below zero, and the last condition rules out messages that end
        // in "%s", whose empty tail would match any text.
        if (box.text == text ||
            (cut != std::string::npos && box.text.size() >= text.size() - 2 &&
             box.text.compare(box.text.size() - (text.size() - cut - 2), std::string::npos,
                              text.substr(cut + 2)) == 0 &&
             cut + 2 < text.size())) {
          found = n;
          break;
        }
      }
      numbers << found;
    }
    return numbers;
  }

 private slots:
  void init() {
    env_ = std::make_unique<Environment>();
    main_ = std::make_unique<MainWindow>();
    main_->show();
    // An index file, a procedure file, and files that are neither.
    IndexListStart("Z:\\SET");
    IndexListAppend("Z:\\a.txt", 1, 0, FileInfo{});
    char idx[kMaxPath];
    // Saving takes a drive-letter path in a char buffer, so the host path is converted first.
    QVERIFY(FromHostPath(Path(QStringLiteral("LIST.idx")).toStdString(), idx, sizeof idx));
    QCOMPARE(IndexListSave(idx), 0);
    // The list built for the file is dropped from memory, so a list found later can only come from
    // a drop.
    IndexListClear();
    // Created through the program's own command, which gives the tests a procedure file that is
    // accepted, in contrast to the two bytes of bad.prc.
    QCOMPARE(Tlbx(*env_, {QStringLiteral("procedure"), QStringLiteral("create"), Path(QStringLiteral("ok.Prc"))}), 0);
    for (const auto& [name, bytes] : std::vector<std::pair<QString, QByteArray>>{
             // A whole header, then a record cut short.
             {QStringLiteral("BAD.IDX"), QByteArray(262 + 10, 'x')},
             {QStringLiteral("bad.prc"), QByteArray("xy")},
             {QStringLiteral("notes.txt"), QByteArray("text")},
             {QString::fromUtf8("caf\xc3\xa9.txt"), QByteArray("text")},
             {QStringLiteral("SET.001"), QByteArray("volume")}}) {
      QFile f(Path(name));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    }
  }
  void cleanup() {
    main_.reset();
    // The index list is global and would still count as loaded in the next test.
    IndexListClear();
    env_.reset();
  }

  void eachKindOfFile_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QList<int>>("asked");
    QTest::addColumn<bool>("listLoaded");
    QTest::newRow("text file") << QStringList{QStringLiteral("notes.txt")} << QList<int>{} << QList<int>{112} << false;
    QTest::newRow("index file") << QStringList{QStringLiteral("LIST.idx")} << QList<int>{} << QList<int>{38} << true;
    // The capital extension is still taken as an index file: the answer is 33, not the 112 given
    // for a text file.
    QTest::newRow("damaged index file") << QStringList{QStringLiteral("BAD.IDX")} << QList<int>{} << QList<int>{33} << false;
    // The answer IDNO to question 113 keeps the procedure from starting.
    QTest::newRow("procedure, not run") << QStringList{QStringLiteral("ok.Prc")} << QList<int>{IDNO} << QList<int>{113} << false;
    QTest::newRow("damaged procedure") << QStringList{QStringLiteral("bad.prc")} << QList<int>{} << QList<int>{89} << false;
    // The name is refused with 97 before its kind matters, as a plain text file would give 112.
    QTest::newRow("name outside the code page") << QStringList{QString::fromUtf8("caf\xc3\xa9.txt")} << QList<int>{} << QList<int>{97} << false;
    // LIST.idx comes second and is ignored: neither message 38 nor a loaded list follows.
    QTest::newRow("only the first of several") << QStringList{QStringLiteral("notes.txt"), QStringLiteral("LIST.idx")} << QList<int>{} << QList<int>{112} << false;
  }

  // The refusal names the dropped file itself: é as \u00E9, never as '?'.
  void aNameOutsideTheCodePageIsNamedEscaped() {
    ModalDriver driver;
    main_->DropFiles({Path(QString::fromUtf8("caf\xc3\xa9.txt"))});
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
    const std::string& text = MessageBoxAnswers::Asked()[0].text;
    QVERIFY2(text.find("caf\\u00E9.txt") != std::string::npos, text.c_str());
    QVERIFY2(text.find("caf?") == std::string::npos, text.c_str());
  }

  void eachKindOfFile() {
    QFETCH(QStringList, files);
    QFETCH(QList<int>, answers);
    QFETCH(QList<int>, asked);
    QFETCH(bool, listLoaded);
    ModalDriver driver;
    // Queued ahead of the drop, because the boxes are asked and answered before DropFiles returns.
    for (int a : answers) MessageBoxAnswers::SetNextAnswer(a);
    QStringList paths;
    for (const QString& f : files) paths << Path(f);
    main_->DropFiles(paths);
    QCOMPARE(Asked(), asked);
    QCOMPARE(main_->DropPending(), 0);
    QCOMPARE(IndexListExists() == 1, listLoaded);
    // Lets the event loop run for a moment, so that a start posted by the drop would show in the
    // checks that follow.
    QTest::qWait(30);
    QVERIFY(main_->CommandsEnabled());  // nothing was started
    QVERIFY(!driver.Seen().contains(QStringLiteral("howtocook")));
    // The next drop is taken again.
    MessageBoxAnswers::Clear();
    main_->DropFiles({Path(QStringLiteral("notes.txt"))});
    QCOMPARE(Asked(), QList<int>{112});
  }

  void cancelledChoiceStartsNothing() {
    ModalDriver driver;  // HOWTOCOOK gets Esc
    // A volume file asks how to proceed instead of showing a message box, and Esc there must leave
    // nothing pending.
    main_->DropFiles({Path(QStringLiteral("SET.001"))});
    QCOMPARE(driver.Seen(), QStringList{QStringLiteral("howtocook")});
    QCOMPARE(main_->DropPending(), 0);
    QTest::qWait(30);
    QVERIFY(main_->CommandsEnabled());
    QVERIFY(MessageBoxAnswers::Asked().empty());
  }

  void dropsWhileBusyAreIgnored() {
    // With 0 this message disables the commands, which is the busy state a running job would
    // cause.
    main_->HandleMessage(UM_ENABLECOMMANDS, 0);
    main_->DropFiles({Path(QStringLiteral("notes.txt"))});
    QVERIFY(MessageBoxAnswers::Asked().empty());
    // The drop is discarded, not kept for when the window is free again.
    QCOMPARE(main_->DropPending(), 0);
  }

  void dropEventFromTheDesktop() {
    ModalDriver driver;
    QMimeData data;
    // The desktop passes files as URLs, so this path also covers turning a local file URL back
    // into a name.
    data.setUrls({QUrl::fromLocalFile(Path(QStringLiteral("notes.txt")))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main_.get(), &drop);
    QCOMPARE(Asked(), QList<int>{112});

    main_->HandleMessage(UM_ENABLECOMMANDS, 0);
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared beforehand, so that the check below fails only if the window itself accepts the
    // event.
    refused.setAccepted(false);
    QApplication::sendEvent(main_.get(), &refused);
    QVERIFY(!refused.isAccepted());
  }
};

QTEST_MAIN(FileDropTest)
#include "file_drop_test.moc"
