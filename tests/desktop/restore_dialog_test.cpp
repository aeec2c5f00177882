/*
 * Runs the restore settings dialog on a RestoreJob and checks what it shows, what it refuses and
 * what it writes back. Run() queues the test's actions, opens the dialog and returns its answer,
 * so the lambda works inside the blocked call and the checks on the job come after it. Tests that
 * tick the index box also use the global TheIndexList and a second modal dialog, whose actions
 * must be queued before the button that opens it is clicked.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <cstring>

#include "desktop/common/dialog_template.h"
#include "desktop/common/message_box_dialog.h"
#include "desktop/restore/restore_dialog.h"
#include "inspect/index_list.h"
#include "platform/drives.h"
#include "shell/message_ids.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

// Pairs a check box's control id with the bit it stands for in RestoreJob::flags.
struct CheckFlag {
  int id;
  uint32_t flag;
};
// Each row has a bit of its own, so a job with one flag set must show exactly one ticked box.
const CheckFlag kChecks[] = {
    {526, 0x2}, {525, 0x4}, {524, 0x8}, {523, 0x10}, {522, 0x20}, {533, 0x100},
    {521, 0x40}, {532, 0x80}, {534, 0x200}, {535, 0x400}, {520, 0x1000000}, {531, 0x1},
};

void Click(QWidget* dialog, int id) { ClickId(dialog, id); }
QLineEdit* Edit(QWidget* dialog, int id) { return Control<QLineEdit>(dialog, id); }

// The braces zero the whole job first. The texts are copied without a length check, so they must
// fit the job's fields.
RestoreJob Job(const char* name, const char* path, uint32_t flags) {
  RestoreJob job{};
  job.flags = flags;
  std::strcpy(job.saveSetName, name);
  std::strcpy(job.restorePath, path);
  return job;
}

}  // namespace

class RestoreDialogTest : public QObject {
  Q_OBJECT
 private:
  TempRoot* root_ = nullptr;
  WindowHost* host_ = nullptr;

  int Run(RestoreJob& job, std::function<void(QWidget*)> act) {
    OnNextModal([act](QWidget* d) {
      act(d);
      // Closes a dialog that act left open, since RestoreDialog() wouldn't return otherwise. Such
      // a run answers 2, like a cancelled one.
      if (d->isVisible()) static_cast<QDialog*>(d)->reject();
    });
    return RestoreDialog(nullptr, job);
  }

 private slots:
  void init() {
    root_ = new TempRoot;
    host_ = new WindowHost;
    SetDriveTable({Drive{'C', root_->Folder("c"), false, 0}});
    MessageBoxAnswers::Clear();
    RefDialogAnswers::Clear();
  }
  // Besides the folders, the global index list has to go: several tests rely on starting without
  // one.
  void cleanup() {
    delete host_;
    delete root_;
    IndexListClear();
  }

  void eachBoxShowsAndStoresItsFlag_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<uint>("flag");
    // Uses the control id as the row's name, so a failure points to its check box.
    for (const CheckFlag& c : kChecks) QTest::addRow("%d", c.id) << c.id << uint(c.flag);
  }
  void eachBoxShowsAndStoresItsFlag() {
    QFETCH(int, id);
    QFETCH(uint, flag);
    IndexListStart("C:\\SET");  // 531 enabled
    IndexListAppend("C:\\a", 1, 0, FileInfo{});
    // The index list dialog refuses to confirm with nothing selected, which would stop the row for
    // 531.
    TheIndexList.head->selected = 1;
    RestoreJob job = Job("C:\\SET", "C:\\OUT", flag);
    QStringList ticked;
    const int result = Run(job, [&](QWidget* d) {
      for (const CheckFlag& c : kChecks)
        if (Control<QCheckBox>(d, c.id)->isChecked()) ticked << QString::number(c.id);
      // Untick it, then tick it again: the stored word is the box's.
      Click(d, id);
      QVERIFY(!Control<QCheckBox>(d, id)->isChecked());
      Click(d, id);
      // With 531 ticked, button 1 opens the index list before the restore dialog closes, so that
      // list needs its own confirming click queued first.
      if (id == 531)
        OnNextModal([](QWidget* list) { QTest::mouseClick(Control<QPushButton>(list, 1), Qt::LeftButton); }, d);
      Click(d, 1);
    });
    QCOMPARE(ticked, QStringList{QString::number(id)});
    QCOMPARE(result, 1);
    QCOMPARE(job.flags, uint32_t(flag));
  }

  // Opens the dialog with no index list present, which must leave box 531 disabled. Run() then
  // cancels it.
  void openingShowsTheJobAndTheTitle() {
    RestoreJob job = Job("C:\\SETS\\MONDAY", "C:\\OUT", 0);
    QString title, name, path;
    bool indexEnabled = true;
    Run(job, [&](QWidget* d) {
      title = d->windowTitle();
      name = Edit(d, 529)->text();
      path = Edit(d, 530)->text();
      indexEnabled = Control<QCheckBox>(d, 531)->isEnabled();
    });
    QCOMPARE(title, Utf8("リストアの設定"));
    QCOMPARE(name, Utf8("C:\\SETS\\MONDAY"));
    QCOMPARE(path, Utf8("C:\\OUT"));
    QVERIFY(!indexEnabled);  // no index list
  }

  void emptyFieldsAreRefusedWithTheirMessageAndFocus_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("message");
    QTest::addColumn<int>("focus");
    QTest::newRow("no save set") << "" << "C:\\OUT" << 2008 << 529;
    QTest::newRow("no path") << "C:\\SET" << "" << 2009 << 530;
    // The save set name is checked before the path, so with both empty its message and its focus
    // win.
    QTest::newRow("neither") << "" << "" << 2008 << 529;
  }
  void emptyFieldsAreRefusedWithTheirMessageAndFocus() {
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(int, message);
    QFETCH(int, focus);
    RestoreJob job = Job("C:\\OLD", "C:\\OLDPATH", 0x20);
    // A full copy, so the comparison at the end covers the flags and both texts together.
    const RestoreJob before = job;
    MessageBoxAnswers::SetNextAnswer(IDOK);
    bool open = false;
    int focused = 0;
    const int result = Run(job, [&](QWidget* d) {
      Edit(d, 529)->setText(name);
      Edit(d, 530)->setText(path);
      // Box 522 starts ticked through flag 0x20. Unticking it gives the refused click a changed
      // flag that it must not store.
      Click(d, 522);
      Click(d, 1);
      open = d->isVisible();
      // The dialog's own focus child: the application's is null until the
      // window system has activated the window, which a loaded machine delays.
      focused = d->focusWidget() ? ControlId(d->focusWidget()) : -1;
    });
    QVERIFY(open);
    QCOMPARE(focused, focus);
    // The 2 comes from Run() cancelling the dialog that the refusal left open.
    QCOMPARE(result, 2);
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
    // The table holds ids from 2000 up while msg() counts from 0: 2008 is looked up as msg(8).
    QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(msg(message - 2000)));
    QCOMPARE(MessageBoxAnswers::Asked()[0].style, uint32_t{MB_ICONEXCLAMATION});
    // Nothing was stored.
    QCOMPARE(std::memcmp(&job, &before, sizeof job), 0);
  }

  // A host path below the folder mapped to C: is stored in drive form: c/sets/MONDAY becomes
  // C:\sets\MONDAY, and the slash at the end of c/out/ stays as a backslash. A character the code
  // page lacks is refused with its code point in the message.
  void hostPathsAreMappedAndUnrepresentableTextIsRefused() {
    RestoreJob job = Job("", "", 0);
    MessageBoxAnswers::SetNextAnswer(IDOK);
    bool openAfterRefusal = false;
    const int result = Run(job, [&](QWidget* d) {
      Edit(d, 529)->setText(root_->Path("c/sets/MONDAY"));
      Edit(d, 530)->setText(Utf8("C:\\out\\\U0001F600"));
      Click(d, 1);
      openAfterRefusal = d->isVisible();
      // Corrects the refused path in the same dialog; the second click must then succeed without
      // another message.
      Edit(d, 530)->setText(root_->Path("c/out/"));
      Click(d, 1);
    });
    QVERIFY(openAfterRefusal);
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
    QVERIFY(MessageBoxAnswers::Asked()[0].text.find("U+1F600") != std::string::npos);
    QCOMPARE(result, 1);
    QCOMPARE(std::string(job.saveSetName), std::string("C:\\sets\\MONDAY"));
    QCOMPARE(std::string(job.restorePath), std::string("C:\\out\\"));
  }

  // The limit counts bytes, not characters: 129 characters of two bytes each fill the 258, and so
  // do 258 letters of one byte.
  void fieldsTakeAtMost258BytesOfTheCodePage() {
    RestoreJob job = Job("", "", 0);
    int bytesTaken = 0, charsTaken = 0;
    Run(job, [&](QWidget* d) {
      QLineEdit* edit = Edit(d, 529);
      edit->setFocus();
      // 130 double-byte characters would be 260 bytes: the last one is refused.
      for (int i = 0; i < 130; ++i) edit->insert(QString(QChar(0x3042)));
      charsTaken = static_cast<int>(edit->text().size());
      edit->clear();
      // 300 letters are typed and the field stops taking them after 258.
      QTest::keyClicks(edit, QString(300, 'a'));
      bytesTaken = static_cast<int>(edit->text().size());
    });
    QCOMPARE(charsTaken, 129);
    QCOMPARE(bytesTaken, 258);
  }

  // Ticking 531 replaces C:\OTHER with the name the list is linked to. A name typed after that is
  // kept, and confirming writes it into the list's header as the new link.
  void tickingIndexRestoreTakesTheLinkedNameAndAnEditedNameBecomesTheLink() {
    IndexListStart("C:\\SETS\\LINKED");
    IndexListAppend("C:\\a", 1, 0, FileInfo{});
    RestoreJob job = Job("C:\\OTHER", "C:\\OUT", 0);
    QString afterTick;
    int lines = -1;
    const int result = Run(job, [&](QWidget* d) {
      Click(d, 531);
      afterTick = Edit(d, 529)->text();
      Edit(d, 529)->setText(Utf8("C:\\SETS\\EDITED"));
      // Queued before button 1 is clicked, because that click doesn't return until the index list
      // is closed.
      OnNextModal([&](QWidget* list) {
        lines = Control<QListWidget>(list, 791)->count();
        Click(list, 792);  // all selected
        Click(list, 1);
      }, d);
      Click(d, 1);
    });
    QCOMPARE(afterTick, Utf8("C:\\SETS\\LINKED"));
    QCOMPARE(lines, 1);
    QCOMPARE(result, 1);
    QCOMPARE(std::string(TheIndexList.header.linkedSaveSetName), std::string("C:\\SETS\\EDITED"));
    QCOMPARE(job.flags, uint32_t{0x1});
  }

  void cancelledIndexListReturnsToTheDialogWithTheValuesKept() {
    IndexListStart("C:\\SETS\\LINKED");
    IndexListAppend("C:\\a", 1, 0, FileInfo{});
    RestoreJob job = Job("C:\\SETS\\LINKED", "C:\\OUT", 0x1 | 0x20);
    bool open = false;
    QString name;
    const int result = Run(job, [&](QWidget* d) {
      // Cancels the index list; the click on 1 then returns with the restore dialog still open,
      // and the click on 2 ends it.
      OnNextModal([](QWidget* list) { Click(list, 2); }, d);
      Click(d, 1);
      open = d->isVisible();
      name = Edit(d, 529)->text();
      Click(d, 2);
    });
    QVERIFY(open);
    QCOMPARE(name, Utf8("C:\\SETS\\LINKED"));
    QCOMPARE(result, 2);
    // The values stored by the run button stay in the job.
    QCOMPARE(job.flags, uint32_t{0x21});
  }

  // The flag comes from the job while no index list exists, so the box is disabled yet ticked.
  // Button 1 still opens the selection, here with no lines; confirming it brings the message, and
  // 2 closes it.
  void aTickLeftWithoutAListStillLeadsToTheSelection() {
    RestoreJob job = Job("C:\\SET", "C:\\OUT", 0x1);
    bool disabledButTicked = false;
    bool listShown = false;
    MessageBoxAnswers::SetNextAnswer(IDOK);
    Run(job, [&](QWidget* d) {
      QCheckBox* index = Control<QCheckBox>(d, 531);
      disabledButTicked = !index->isEnabled() && index->isChecked();
      OnNextModal([&](QWidget* list) {
        listShown = Control<QListWidget>(list, 791)->count() == 0;
        Click(list, 1);  // nothing selected: 2077, stays
        Click(list, 2);
      }, d);
      Click(d, 1);
    });
    QVERIFY(disabledButTicked);
    QVERIFY(listShown);
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
    QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(msg(kMsgNothingSelected)));
  }

  void browseButtonsFillTheirFields() {
    RestoreJob job = Job("", "", 0);
    RefDialogAnswers::SetNextAnswer(1, "C:\\SETS\\TUESDAY");
    // Answers are taken in the order they were queued: the click on 528 gets the first, the one on
    // 527 the second.
    RefDialogAnswers::SetNextAnswer(1, "C:\\RESTORED\\");
    QString name, path;
    Run(job, [&](QWidget* d) {
      Click(d, 528);
      Click(d, 527);
      name = Edit(d, 529)->text();
      path = Edit(d, 530)->text();
    });
    QCOMPARE(name, Utf8("C:\\SETS\\TUESDAY"));
    QCOMPARE(path, Utf8("C:\\RESTORED\\"));
    // Zero left over shows that both buttons asked for a reference.
    QCOMPARE(RefDialogAnswers::PendingAnswers(), size_t{0});
  }
};

QTEST_MAIN(RestoreDialogTest)
#include "restore_dialog_test.moc"
