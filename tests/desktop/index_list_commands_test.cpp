/*
 * Drives the main window's index-list commands 105 to 108 and 125 from end to end. A test queues
 * file names and box answers, runs a command, then compares the recorded boxes, the files on disk
 * and the global TheIndexList. A dialog with no queued answer really opens and is worked by a
 * ModalDriver. The list, the current directory and IndexListDirectory live outside the window, so
 * tests set the values they compare and cleanup empties the list.
 */
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cstring>

#include "desktop/common/dialog_template.h"
#include "desktop/main/main_window.h"
#include "desktop/main/worker_thread.h"
#include "inspect/index_list.h"
#include "inspect/view_test_job.h"
#include "platform/path.h"
#include "settings/settings.h"
#include "shell/message_ids.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

// Puts one entry in the global list and links it to C:\SETS\OLD. Nothing here creates either name
// on disk, so it suits tests of the list itself, not of the files it names.
void MakeList() {
  IndexListStart("C:\\SETS\\OLD");
  IndexListAppend("C:\\a.txt", 1, 0, FileInfo{});
}

// Covers the boxes asked since the last Clear, in order, so one comparison checks texts, sequence
// and number together.
QStringList BoxTexts() {
  QStringList texts;
  for (const auto& box : MessageBoxAnswers::Asked()) texts << QString::fromStdString(AnsiToUtf8Lossy(box.text));
  return texts;
}

std::string Current() {
  char dir[kMaxPath] = "";
  GetCurrentDirectory(kMaxPath, dir);
  return dir;
}

}  // namespace

class IndexListCommandsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<Environment> env_;
  // Declared after env_, so that it is destroyed first, while the files it works on still exist;
  // cleanup keeps the same order.
  std::unique_ptr<MainWindow> main_;

  // Turns a path below the test's c folder into the drive path the commands use: "lists" becomes
  // C:\lists. It relies on the drive mapping made in init and gives an empty string when the
  // conversion fails.
  std::string Drive(const QString& relative) {
    char out[kMaxPath];
    if (!FromHostPath((env_->Root() + "/c/" + relative).toStdString(), out, kMaxPath)) return "";
    return out;
  }

 private slots:
  void init() {
    env_ = std::make_unique<Environment>(std::vector<std::string>{"C={root}/c"});
    QDir().mkpath(env_->Root() + "/c/lists");
    QDir().mkpath(env_->Root() + "/c/src");
    // The only file in C:\src, which is why the list built from a backup of that folder has
    // exactly one entry.
    WriteRandomFile(env_->Root() + "/c/src/one.bin", 3000, 1);
    main_ = std::make_unique<MainWindow>();
    main_->show();
    RefDialogAnswers::Clear();
  }
  void cleanup() {
    // Command can return while its job still runs on the worker, so the worker must come to rest
    // before the window, the list and the folder go.
    if (main_) main_->Worker().WaitIdle();
    main_.reset();
    IndexListClear();
    env_.reset();
  }

  // Depends on the list being empty at the start, which cleanup of the test before ensures.
  void commandsThatNeedAListSay2069() {
    for (int command : {105, 106, 107}) {
      MessageBoxAnswers::Clear();
      MessageBoxAnswers::SetNextAnswer(IDOK);
      // A new driver for each command, so Seen() tells of that command alone.
      ModalDriver driver;
      main_->Command(command);
      QCOMPARE(BoxTexts(), QStringList{MsgText(kMsgNoIndexList)});
      QCOMPARE(MessageBoxAnswers::Asked()[0].style, uint32_t{MB_ICONHAND});
      QCOMPARE(driver.Seen(), QStringList{});  // no FILEREF
    }
  }

  // FILEREF: its title per command, the index-list home as the current
  // directory for save and load only, and back afterwards.
  void fileDialogTitleAndDirectory_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("title");
    QTest::addColumn<bool>("inHome");
    QTest::newRow("export 105") << 105 << 2072 << false;
    QTest::newRow("edit link 106") << 106 << 2075 << false;
    QTest::newRow("save 107") << 107 << 2070 << true;
    QTest::newRow("load 108") << 108 << 2071 << true;
  }
  void fileDialogTitleAndDirectory() {
    QFETCH(int, command);
    QFETCH(int, title);
    QFETCH(bool, inHome);
    MakeList();
    // The two directories differ on purpose: C:\lists during the dialog shows that the command
    // switched, C:\src that it did not.
    std::strcpy(IndexListDirectory, Drive("lists").c_str());
    SetCurrentDirectory("C:\\src");
    ModalDriver driver;
    QString shownTitle, initialName;
    std::string during;
    driver.On("fileref", [&](QWidget* d) {
      shownTitle = d->windowTitle();
      initialName = Control<QLineEdit>(d, 801)->text();
      during = Current();
      // Queued, so the dialog closes from its own event loop after this handler has returned.
      // Command would not come back while the dialog stayed open.
      QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
    });
    main_->Command(command);
    // The table holds titles as 2000 plus the message id, so 2072 is looked up as message 72.
    QCOMPARE(shownTitle, MsgText(title - 2000));
    QCOMPARE(during, inHome ? std::string("C:\\lists") : std::string("C:\\src"));
    QCOMPARE(Current(), std::string("C:\\src"));
    // Only the link command starts from a name, the one the list is linked to now; the others open
    // with an empty field.
    QCOMPARE(initialName, command == 106 ? QStringLiteral("C:\\SETS\\OLD") : QString());
  }

  void saveLoadAndExportReportTheirResults() {
    MakeList();
    // The mark is set so that the round trip can show it is stored: after clearing and loading it
    // must be 1 again.
    TheIndexList.head->selected = 1;
    const std::string saved = Drive("lists/one.idx");
    RefDialogAnswers::SetNextAnswer(1, saved);
    MessageBoxAnswers::SetNextAnswer(IDOK);
    main_->Command(107);
    QVERIFY(QFileInfo::exists(env_->Root() + "/c/lists/one.idx"));
    // Without this the count of 1 below could come from the old list instead of the file.
    IndexListClear();
    RefDialogAnswers::SetNextAnswer(1, saved);
    MessageBoxAnswers::SetNextAnswer(IDOK);
    main_->Command(108);
    QCOMPARE(IndexListCount(), 1u);
    QCOMPARE(TheIndexList.head->selected, 1u);
    RefDialogAnswers::SetNextAnswer(1, Drive("lists/one.txt"));
    MessageBoxAnswers::SetNextAnswer(IDOK);
    main_->Command(105);
    QVERIFY(QFileInfo(env_->Root() + "/c/lists/one.txt").size() > 0);
    // A file that ends inside a record: 2033, the list stays.
    QFile bad(env_->Root() + "/c/lists/bad.idx");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(262 + 100, '\0'));
    bad.close();
    RefDialogAnswers::SetNextAnswer(1, Drive("lists/bad.idx"));
    MessageBoxAnswers::SetNextAnswer(IDOK);
    main_->Command(108);
    // The entry left is the one loaded from one.idx; the failed load must not empty or replace it.
    QCOMPARE(IndexListCount(), 1u);
    // No Clear comes between the steps, so the four texts stand for save, load, export and the
    // failed load in that order.
    QCOMPARE(BoxTexts(), (QStringList{MsgText(kMsgRunDone), MsgText(kMsgRunDone), MsgText(kMsgRunDone),
                                      MsgText(kMsgDataWriteFailed)}));
  }

  void aBareNameIsSavedAndLoadedInTheIndexListFolder() {
    // The folder FILEREF showed, not the one an earlier browse left current.
    MakeList();
    // The bare name must be completed from this folder although C:\src is current, and C:\src must
    // be current again after each command.
    std::strcpy(IndexListDirectory, Drive("lists").c_str());
    SetCurrentDirectory("C:\\src");
    RefDialogAnswers::SetNextAnswer(1, "bare.idx");
    MessageBoxAnswers::SetNextAnswer(IDOK);
    main_->Command(107);
    QVERIFY(QFileInfo::exists(env_->Root() + "/c/lists/bare.idx"));
    QVERIFY(!QFileInfo::exists(env_->Root() + "/c/src/bare.idx"));
    QCOMPARE(Current(), std::string("C:\\src"));
    IndexListClear();
    RefDialogAnswers::SetNextAnswer(1, "bare.idx");
    MessageBoxAnswers::SetNextAnswer(IDOK);
    main_->Command(108);
    QCOMPARE(IndexListCount(), 1u);
    QCOMPARE(BoxTexts(), (QStringList{MsgText(kMsgRunDone), MsgText(kMsgRunDone)}));
    QCOMPARE(Current(), std::string("C:\\src"));
  }

  // A list or an export named as a volume: 2125 names it and FILEREF
  // opens again with the name typed; nothing is written.
  void aListOrExportNamedAsAVolumeIsRefusedAndAskedAgain_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("name");
    QTest::newRow("save as the linked set's volume") << 107 << "sets/OLD.001";
    QTest::newRow("export as the linked set's volume 3") << 105 << "sets/old.003";
    QTest::newRow("save over another set's volume 1") << 107 << "lists/X.001";
    QTest::newRow("export over another set's volume 1") << 105 << "lists/X.001";
  }
  void aListOrExportNamedAsAVolumeIsRefusedAndAskedAgain() {
    QFETCH(int, command);
    QFETCH(QString, name);
    QDir().mkpath(env_->Root() + "/c/sets");
    // The length is given because the first byte is zero: without it the array would end there and
    // be empty.
    const QByteArray volume("\x00\x02\x01\x00\x00\x00\x00\x00\xFF\xFF\x00\x00", 12);
    QFile x(env_->Root() + "/c/lists/X.001");
    QVERIFY(x.open(QIODevice::WriteOnly));
    x.write(volume);
    x.close();
    // Linked to sets/OLD, so the OLD rows are refused by name alone, with no such file on disk.
    // X.001 belongs to another set and is refused for the volume the test wrote there.
    IndexListStart(Drive("sets/OLD").c_str());
    IndexListAppend("C:\\a.txt", 1, 0, FileInfo{});
    const std::string chosen = Drive(name);
    // Only the first FILEREF is answered from the queue. The one that opens after the refusal
    // finds no answer, so it really appears and the driver can read its field.
    RefDialogAnswers::SetNextAnswer(1, chosen);
    MessageBoxAnswers::Clear();
    MessageBoxAnswers::SetNextAnswer(IDOK);
    ModalDriver driver;
    QString typed;
    driver.On("fileref", [&](QWidget* d) {
      typed = Control<QLineEdit>(d, 801)->text();
      QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
    });
    main_->Command(command);
    char expected[kMaxPath + 512];
    std::snprintf(expected, sizeof expected, msg(kMsgOutputIsVolume), chosen.c_str());
    QCOMPARE(BoxTexts(), QStringList{QString::fromStdString(AnsiToUtf8Lossy(expected))});
    QCOMPARE(MessageBoxAnswers::Asked()[0].style, uint32_t{MB_ICONEXCLAMATION});
    QCOMPARE(typed, QString::fromStdString(chosen));
    QCOMPARE(driver.Seen(), QStringList{"fileref"});
    QFile after(env_->Root() + "/c/lists/X.001");
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), volume);
    // A refused name must not have come into being. X.001 is excepted because the test made it
    // itself; its bytes are compared just above.
    QVERIFY(!QFileInfo::exists(env_->Root() + "/c/" + name) || name == "lists/X.001");
  }

  // A numeric volume extension is dropped whatever its number, so MONDAY.014 links to MONDAY.
  // Another extension such as .BAK belongs to the name and stays, and a dot in a directory name is
  // not taken for the start of an extension.
  void aLinkedNameChosenAsItsFirstVolumeIsStoredWithoutTheExtension_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("linked");
    QTest::newRow("first volume") << "C:\\SETS\\MONDAY.001" << "C:\\SETS\\MONDAY";
    QTest::newRow("other volume") << "C:\\SETS\\MONDAY.014" << "C:\\SETS\\MONDAY";
    QTest::newRow("no extension") << "C:\\SETS\\MONDAY" << "C:\\SETS\\MONDAY";
    QTest::newRow("other extension") << "C:\\SETS\\MONDAY.BAK" << "C:\\SETS\\MONDAY.BAK";
    QTest::newRow("dot in a directory") << "C:\\SETS.001\\MONDAY" << "C:\\SETS.001\\MONDAY";
  }
  void aLinkedNameChosenAsItsFirstVolumeIsStoredWithoutTheExtension() {
    QFETCH(QString, chosen);
    QFETCH(QString, linked);
    MakeList();
    RefDialogAnswers::SetNextAnswer(1, chosen.toStdString());
    main_->Command(106);
    QCOMPARE(QString::fromLatin1(TheIndexList.header.linkedSaveSetName), linked);
  }

  // Runs the command twice: refused, it must leave the old link untouched; accepted, it must
  // replace the list with one read from a real save set.
  void createAsksBeforeReplacingAndBuildsTheList() {
    MakeList();
    // No: the old list stays, nothing else opens.
    MessageBoxAnswers::SetNextAnswer(IDNO);
    {
      ModalDriver driver;
      main_->Command(125);
      QCOMPARE(driver.Seen(), QStringList{});
    }
    QCOMPARE(BoxTexts(), QStringList{MsgText(kMsgAskReplaceIndex)});
    QCOMPARE(std::string(TheIndexList.header.linkedSaveSetName), std::string("C:\\SETS\\OLD"));

    // Makes the save set the new list is built from; the command needs real volumes to read.
    QCOMPARE(Tlbx(*env_, {"backup", "C:\\SETS\\DAY", "C:\\src"}), 0);
    MessageBoxAnswers::Clear();
    // Answers are used in the order queued: Yes to the question about replacing, then OK to the
    // box that reports the end.
    MessageBoxAnswers::SetNextAnswer(IDYES);
    MessageBoxAnswers::SetNextAnswer(IDOK);  // 2068
    ModalDriver driver;
    QString title;
    driver.On("viewtest", [&](QWidget* d) {
      title = d->windowTitle();
      Control<QLineEdit>(d, 582)->setText("C:\\SETS\\DAY");
      QTest::mouseClick(Control<QPushButton>(d, 1), Qt::LeftButton);
    });
    main_->Command(125);
    // The list is built after Command has returned, so the test waits for the second box and then
    // for the commands to be enabled before it reads the list.
    QTRY_VERIFY_WITH_TIMEOUT(MessageBoxAnswers::Asked().size() == 2, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(main_->CommandsEnabled(), 60000);
    QCOMPARE(title, MsgText(kMsgTitleIndexCreate));
    QCOMPARE(BoxTexts(), (QStringList{MsgText(kMsgAskReplaceIndex), MsgText(kMsgIndexCreated)}));
    QCOMPARE(std::string(TheIndexList.header.linkedSaveSetName), std::string("C:\\SETS\\DAY"));
    QCOMPARE(IndexListCount(), 1u);
  }
};

QTEST_MAIN(IndexListCommandsTest)
#include "index_list_commands_test.moc"
