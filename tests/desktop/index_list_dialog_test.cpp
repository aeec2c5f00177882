/*
 * Opens the dialog that marks index-list entries and works it with real mouse clicks. MakeList
 * fills the global list, Run opens the dialog and hands it to a function that clicks and takes
 * notes, and the checks follow once it has closed. Lines on screen and marks in the entries are
 * compared separately, since a toggle changes both but does not sort the lines again. The host in
 * place during a test records the wait note shown at each fill.
 */
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "desktop/common/dialog_template.h"
#include "desktop/common/message_box_dialog.h"
#include "desktop/restore/index_list_dialog.h"
#include "inspect/index_list.h"
#include "shell/message_ids.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

// The real windows, and the texts of the wait notes shown.
class RecordingHost : public WindowHost {
 public:
  // Keeps the text and then passes the call on, so the note behaves as it would without the
  // recording.
  int WaitOn(Window owner, const char* text) override {
    waitNotes.push_back(text);
    return WindowHost::WaitOn(owner, text);
  }
  std::vector<std::string> waitNotes;
};

struct Row {
  const char* name;
  uint32_t selected;
};

// Entries in save-set order; 2020-01-02 03:04:05 UTC = FILETIME below.
void MakeList(const std::vector<Row>& rows) {
  IndexListStart("C:\\SETS\\MONDAY");
  for (const Row& r : rows) {
    FileInfo info{};
    info.size = 1234567;
    // Read-only (0x01) and archive (0x20), which the dialog shows as r--a.
    info.attributes = 0x21;
    // Seconds since 1970 plus the 11644473600 seconds from 1601 to 1970, in units of 100 ns:
    // 13222407845 times 10000000. The ull suffixes keep the product in 64 bits.
    info.lastWriteTime = (1577934245ull + 11644473600ull) * 10000000ull;
    IndexEntry* e = IndexListAppend(r.name, 1, 0, info);
    e->selected = r.selected;
  }
}

// Finds an entry by its exact name, or gives nullptr. The list keeps ownership, so the pointer
// must not be used after IndexListClear.
IndexEntry* Entry(const char* name) {
  for (IndexEntry* e = IndexListFirst(); e; e = e->next.get())
    if (std::string(e->name) == name) return e;
  return nullptr;
}

QStringList Lines(QWidget* dialog) {
  QStringList lines;
  QListWidget* list = Control<QListWidget>(dialog, 791);
  for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
  return lines;
}

// Builds a line as the dialog shows it, mark first, so that one comparison covers both mark and
// name.
QString Line(bool selected, const char* name) { return Utf8(selected ? "★  " : "□  ") + Utf8(name); }

void Click(QWidget* dialog, int id) { QTest::mouseClick(Control<QPushButton>(dialog, id), Qt::LeftButton); }

// The rectangle is in viewport coordinates, so the events go to the viewport and not to the list
// widget. The row must exist, as item() gives nullptr otherwise.
void DoubleClickRow(QWidget* dialog, int row) {
  QListWidget* list = Control<QListWidget>(dialog, 791);
  const QRect r = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace

class IndexListDialogTest : public QObject {
  Q_OBJECT
 private:
  TempRoot* root_ = nullptr;
  // Created after root_ in init and deleted before it in cleanup.
  RecordingHost* host_ = nullptr;

  // Opens the dialog, runs act on it, and returns what the dialog returned.
  int Run(std::function<void(QWidget*)> act) {
    // Set up before the dialog opens, because ChooseIndexEntries returns only when it has closed.
    // If act has not closed it with a button, it is rejected here; the check for visibility keeps
    // a result act has already brought about.
    OnNextModal([act](QWidget* d) {
      act(d);
      if (d->isVisible()) static_cast<QDialog*>(d)->reject();
    });
    return ChooseIndexEntries(nullptr);
  }

 private slots:
  void init() {
    root_ = new TempRoot;
    host_ = new RecordingHost;
    MessageBoxAnswers::Clear();
  }
  void cleanup() {
    delete host_;
    delete root_;
    IndexListClear();
  }

  void linesAreSortedByMarkThenNameWithTheDetailsOfTheFocusedLine() {
    MakeList({{"C:\\data\\b.txt", 0}, {"C:\\data\\A.txt", 1}, {"C:\\data\\c.txt", 1}, {"C:\\data\\a2.txt", 0}});
    QStringList lines;
    QString legend, name, time, size, unit, attributes;
    Run([&](QWidget* d) {
      lines = Lines(d);
      legend = d->findChild<QLabel*>("lbl_791_legend")->text();
      Control<QListWidget>(d, 791)->setCurrentRow(0);
      name = Control<QLabel>(d, 798)->text();
      time = Control<QLabel>(d, 797)->text();
      size = Control<QLabel>(d, 796)->text();
      unit = d->findChild<QLabel*>("lbl_796_unit")->text();
      attributes = Control<QLabel>(d, 795)->text();
      QCOMPARE(d->windowTitle(), Utf8("インデックスリスト選択"));
    });
    QCOMPARE(lines, (QStringList{Line(true, "C:\\data\\A.txt"), Line(true, "C:\\data\\c.txt"),
                                 Line(false, "C:\\data\\a2.txt"), Line(false, "C:\\data\\b.txt")}));
    QCOMPARE(legend, Utf8("↑\u3000□:未選択ファイル, ★:選択済みファイル"));
    QCOMPARE(name, Utf8("C:\\data\\A.txt"));
    // The time is shown in local time, so hour and day depend on the zone: 03:04:05 UTC is still 1
    // January more than three hours west. Minutes and seconds are fixed, which expects a zone
    // offset of whole hours.
    QVERIFY2(time.contains(QRegularExpression("^2020-01-0[12] \\d\\d:04:05$")), qPrintable(time));
    QCOMPARE(size, Utf8("1,234,567"));
    QCOMPARE(unit, Utf8("バイト"));
    QCOMPARE(attributes, Utf8("r--a"));
    QCOMPARE(host_->waitNotes, std::vector<std::string>{msg(kMsgCreatingIndex)});
  }

  void doubleClickTogglesInPlaceAndTwiceRestores() {
    MakeList({{"C:\\a", 1}, {"C:\\b", 0}, {"C:\\c", 0}});
    QStringList afterOne, afterTwo;
    bool highlighted = true;
    // Like true above, 9 is a value the checks reject, so the test cannot pass if the function
    // given to Run is never called.
    uint32_t markAfterOne = 9;
    Run([&](QWidget* d) {
      DoubleClickRow(d, 2);  // C:\c, last line
      afterOne = Lines(d);
      markAfterOne = Entry("C:\\c")->selected;
      highlighted = Control<QListWidget>(d, 791)->item(2)->isSelected();
      DoubleClickRow(d, 2);
      afterTwo = Lines(d);
    });
    // The new ★ stays at the end, where its mark would not sort it.
    QCOMPARE(afterOne, (QStringList{Line(true, "C:\\a"), Line(false, "C:\\b"), Line(true, "C:\\c")}));
    QCOMPARE(markAfterOne, 1u);
    // A line left highlighted would be flipped once more by the toggle button, which acts on the
    // highlighted lines.
    QVERIFY(!highlighted);
    QCOMPARE(afterTwo, (QStringList{Line(true, "C:\\a"), Line(false, "C:\\b"), Line(false, "C:\\c")}));
    QCOMPARE(Entry("C:\\c")->selected, 0u);
  }

  void toggleButtonFlipsExactlyTheHighlightedLines() {
    MakeList({{"C:\\a", 1}, {"C:\\b", 0}, {"C:\\c", 0}, {"C:\\d", 1}, {"C:\\e", 0}});
    QStringList lines;
    int highlightedAfter = -1;
    Run([&](QWidget* d) {
      // Lines: ★a ★d □b □c □e; highlight ★a, □b and □e.
      QListWidget* list = Control<QListWidget>(d, 791);
      // Rows are counted in the sorted display, not in MakeList order: 0, 2 and 4 are a, b and e.
      for (int row : {0, 2, 4}) list->item(row)->setSelected(true);
      Click(d, 794);
      lines = Lines(d);
      highlightedAfter = static_cast<int>(list->selectedItems().size());
    });
    // a loses its mark, b and e gain one, d and c keep theirs. The lines stay where they were, so
    // an unmarked a still stands above a marked d.
    QCOMPARE(lines, (QStringList{Line(false, "C:\\a"), Line(true, "C:\\d"), Line(true, "C:\\b"),
                                 Line(false, "C:\\c"), Line(true, "C:\\e")}));
    QCOMPARE(highlightedAfter, 0);
    QCOMPARE(Entry("C:\\a")->selected, 0u);
    QCOMPARE(Entry("C:\\b")->selected, 1u);
    QCOMPARE(Entry("C:\\c")->selected, 0u);
    QCOMPARE(Entry("C:\\e")->selected, 1u);
  }

  // Button 793 clears the marks and 792 sets them. Both fill the list again, unlike a toggle, so
  // the order is by name whenever the marks are alike.
  void selectAllAndNoneRefillInSortedOrder() {
    MakeList({{"C:\\b", 1}, {"C:\\a", 1}, {"C:\\c", 1}});
    QStringList all, none;
    Run([&](QWidget* d) {
      all = Lines(d);
      Click(d, 793);
      none = Lines(d);
      Click(d, 792);
    });
    QCOMPARE(all, (QStringList{Line(true, "C:\\a"), Line(true, "C:\\b"), Line(true, "C:\\c")}));
    QCOMPARE(none, (QStringList{Line(false, "C:\\a"), Line(false, "C:\\b"), Line(false, "C:\\c")}));
    for (IndexEntry* e = IndexListFirst(); e; e = e->next.get()) QCOMPARE(e->selected, 1u);
    // One wait note per fill: opening, none, all.
    QCOMPARE(host_->waitNotes.size(), size_t{3});
  }

  void runWithNothingSelectedAsksAndStaysThenRuns() {
    MakeList({{"C:\\a", 0}, {"C:\\b", 0}});
    // One answer for two presses of button 1: the first finds no mark and asks, the second must
    // run without a box.
    MessageBoxAnswers::SetNextAnswer(IDOK);
    bool openAfterBox = false;
    const int result = Run([&](QWidget* d) {
      Click(d, 1);
      openAfterBox = d->isVisible();
      DoubleClickRow(d, 1);
      Click(d, 1);
    });
    QVERIFY(openAfterBox);
    QCOMPARE(result, 1);
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
    QCOMPARE(MessageBoxAnswers::Asked()[0].text, std::string(msg(kMsgNothingSelected)));
    QCOMPARE(MessageBoxAnswers::Asked()[0].style, uint32_t{MB_ICONEXCLAMATION});
    QCOMPARE(Entry("C:\\b")->selected, 1u);
  }

  // A double click writes the mark into the entry at once, so leaving by button 2 has nothing to
  // undo.
  void cancelKeepsTheChangedMarks() {
    MakeList({{"C:\\a", 0}, {"C:\\b", 0}});
    const int result = Run([&](QWidget* d) {
      DoubleClickRow(d, 0);
      Click(d, 2);
    });
    QCOMPARE(result, 2);
    QCOMPARE(Entry("C:\\a")->selected, 1u);
    // The next opening shows the mark, sorted.
    QStringList lines;
    // This function only reads, so Run itself closes the dialog.
    Run([&](QWidget* d) { lines = Lines(d); });
    QCOMPARE(lines, (QStringList{Line(true, "C:\\a"), Line(false, "C:\\b")}));
  }
};

QTEST_MAIN(IndexListDialogTest)
#include "index_list_dialog_test.moc"
