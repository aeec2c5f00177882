/*
 * Tests the three status dialogs of a run (save, load and VT) through the calls a worker would
 * make: open by kind, look up the dialog, set fields, tick, report progress, close. Controls are
 * found by their numeric ids and checked by the text they show. The dialogs share state that
 * outlives a single window: one abort flag per kind, one last drawn bar edge for all three, and
 * the stored window position. So the setup and cleanup around each test reset the edge and close
 * the dialogs.
 */
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "desktop/common/dialog_template.h"
#include "desktop/common/progress_field.h"
#include "desktop/common/status_dialog.h"
#include "desktop/common/window_location.h"
#include "settings/config_file.h"
#include "shell/progress_bar.h"
#include "shell/run_services.h"
#include "shell/stat_fields.h"
#include "tests/desktop/window_test_fixture.h"

class StatusDialogTest : public QObject {
  Q_OBJECT
 private:
  TempRoot* root_ = nullptr;

  static QString Field(StatusDialog* d, int id) { return Control<QLabel>(d, id)->text(); }
  // The canvas with a contents rectangle of the given width.
  static ProgressField* Canvas(StatusDialog* d, int width) {
    // The frame takes frameWidth on both sides, so with a frame of 1 a width of 150 needs a widget
    // of 152. The bar is measured inside the frame.
    ProgressField* f = d->ProgressCanvas();
    f->setFixedWidth(width + 2 * f->frameWidth());
    return f;
  }

 private slots:
  // The last edge survives a closed dialog. Without the reset, a first Progress call landing on
  // the edge left by the previous test would draw nothing.
  void init() { root_ = new TempRoot; ResetProgressEdge(); }
  void cleanup() {
    // Closes all three kinds, opened or not. Closing stores the window position, so it comes
    // before the temporary root is deleted.
    for (StatDialog w : {StatDialog::kSave, StatDialog::kLoad, StatDialog::kVt}) StatusDialogClose(w);
    delete root_;
  }

  void fieldsTitlesAndTheTemplatesTexts() {
    QCOMPARE(StatusDialogOpen(StatDialog::kSave, nullptr), 0);
    StatusDialog* d = StatusDialogFor(StatDialog::kSave);
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), Utf8("保存中..."));
    QCOMPARE(Control<QPushButton>(d, 516)->text(), Utf8("中止"));
    QCOMPARE(d->findChild<QLabel*>("lbl_606_caption")->text(), Utf8("保存中ﾌｧｲﾙ"));
    d->SetField(606, "C:\\\x95\x5C\\A.TXT");  // "表" with a trail byte 0x5C
    QCOMPARE(Field(d, 606), Utf8("C:\\表\\A.TXT"));
    d->SetField(613, "");
    QCOMPARE(Field(d, 613), QString());
    // Only the shape of this time can be checked, while 610 must be exactly zero before the first
    // tick.
    QVERIFY(QRegularExpression("^\\d{1,2}:\\d\\d:\\d\\d$").match(Field(d, 609)).hasMatch());
    QCOMPARE(Field(d, 610), Utf8("0:00:00"));
    // Opening again keeps the one dialog.
    QCOMPARE(StatusDialogOpen(StatDialog::kSave, nullptr), 0);
    QCOMPARE(StatusDialogFor(StatDialog::kSave), d);

    StatusDialogOpen(StatDialog::kVt, nullptr);
    StatusDialog* vt = StatusDialogFor(StatDialog::kVt);
    QCOMPARE(vt->windowTitle(), Utf8("セーブセット処理中"));
    // Id 0 stands for the window title, not a control.
    vt->SetField(0, msg(40));
    QCOMPARE(vt->windowTitle(), Utf8("セーブセットのテスト"));
    vt->SetField(770, "A:\\X");
    QCOMPARE(Field(vt, 770), Utf8("A:\\X"));
  }

  void elapsedTimeCountsTicks() {
    StatusDialogOpen(StatDialog::kLoad, nullptr);
    StatusDialog* d = StatusDialogFor(StatDialog::kLoad);
    QCOMPARE(Field(d, 636), Utf8("0:00:00"));
    // Ticks are called directly, one per second: 3599 give 0:59:59, and one more carries into the
    // hour.
    for (int i = 0; i < 3599; ++i) d->Tick();
    QCOMPARE(Field(d, 636), Utf8("0:59:59"));
    d->Tick();
    QCOMPARE(Field(d, 636), Utf8("1:00:00"));
  }

  void cancelSetsTheFlagAndDisablesItself_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("cancel");
    QTest::newRow("SAVESTAT") << int(StatDialog::kSave) << 516;
    QTest::newRow("LOADSTAT") << int(StatDialog::kLoad) << 2;
    QTest::newRow("VTSTAT") << int(StatDialog::kVt) << 2;
  }
  void cancelSetsTheFlagAndDisablesItself() {
    QFETCH(int, which);
    QFETCH(int, cancel);
    std::atomic<int32_t>* flags[] = {&SaveAbortRequest, &LoadAbortRequest, &VtAbortRequest};
    // The kind is used as index, so the array must keep the order of StatDialog's values.
    std::atomic<int32_t>& flag = *flags[which];
    // Set beforehand, so that the 0 below proves that opening clears it.
    flag = 1;
    StatusDialogOpen(StatDialog(which), nullptr);
    StatusDialog* d = StatusDialogFor(StatDialog(which));
    QCOMPARE(flag.load(), 0);  // made fresh with the dialog
    QPushButton* button = Control<QPushButton>(d, cancel);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(flag.load(), 1);
    QVERIFY(!button->isEnabled());
    QVERIFY(d->isVisible());  // the worker decides
    d->EnableCancel(true);    // the worker's No
    QVERIFY(button->isEnabled());
    // Esc does not close a status dialog.
    QTest::keyClick(d, Qt::Key_Escape);
    QVERIFY(StatusDialogFor(StatDialog(which)) && d->isVisible());
  }

  void progressBarEdges() {
    StatusDialogOpen(StatDialog::kSave, nullptr);
    StatusDialog* d = StatusDialogFor(StatDialog::kSave);
    ProgressField* f = Canvas(d, 150);
    const int l = f->contentsRect().left();
    // 150 * 1 / 3 puts the edge at 50, and the percentage is cut, not rounded: 2 of 3 shows 66%. A
    // total of 0 counts as full.
    d->Progress(1, 3);
    QCOMPARE(f->BarRight() - l, 50);
    QCOMPARE(f->BarText(), Utf8("33%"));
    d->Progress(2, 3);
    QCOMPARE(f->BarRight() - l, 100);
    QCOMPARE(f->BarText(), Utf8("66%"));
    d->Progress(0, 0);
    QCOMPARE(f->BarRight() - l, 150);
    QCOMPARE(f->BarText(), Utf8("100%"));
    // After a full bar the next call draws again, even at the same edge.
    f->SetBar(-1, QString());
    d->Progress(5, 5);
    QCOMPARE(f->BarRight() - l, 150);
  }

  void theLastEdgeIsSharedByAllThreeDialogs() {
    StatusDialogOpen(StatDialog::kSave, nullptr);
    StatusDialogOpen(StatDialog::kVt, nullptr);
    // Both canvases need the same width, or 1 of 3 would give different edges and the second bar
    // would be drawn.
    ProgressField* save = Canvas(StatusDialogFor(StatDialog::kSave), 150);
    ProgressField* vt = Canvas(StatusDialogFor(StatDialog::kVt), 150);
    StatusDialogFor(StatDialog::kSave)->Progress(1, 3);
    StatusDialogFor(StatDialog::kVt)->Progress(1, 3);
    QCOMPARE(vt->BarRight(), -1);  // the same edge: not drawn
    StatusDialogFor(StatDialog::kVt)->Progress(2, 3);
    QCOMPARE(vt->BarText(), Utf8("66%"));
    QCOMPARE(save->BarText(), Utf8("33%"));
  }

  void reopenedWhereItWasClosed() {
    StatusDialogOpen(StatDialog::kSave, nullptr);
    StatusDialog* d = StatusDialogFor(StatDialog::kSave);
    d->move(120, 45);
    QCoreApplication::processEvents();
    // The position is read back after the events are handled, as the platform may not place the
    // window exactly at 120, 45.
    const QPoint where = d->pos();
    StatusDialogClose(StatDialog::kSave);
    QVERIFY(!StatusDialogFor(StatDialog::kSave));
    int x = 0, y = 0;
    QVERIFY(LoadLocationValue(kSaveStatLocation, &x, &y));
    QCOMPARE(QPoint(x, y), where);
    StatusDialogOpen(StatDialog::kSave, nullptr);
    QCOMPARE(StatusDialogFor(StatDialog::kSave)->pos(), where);
  }
};

QTEST_MAIN(StatusDialogTest)
#include "status_dialog_test.moc"
