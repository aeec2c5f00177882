/*
 * Checks the dialog of seven check boxes against a table that ties each control id to its global
 * switch, its ini key and its label. The tests set the switches before the dialog opens, click by
 * id while it runs, and afterwards compare the globals and the ini file. Both are shared state, so
 * the settings are reset before and after each test.
 */
#include <QFileInfo>

#include "desktop/settings/environ_dialog.h"
#include "settings/settings.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

// The setting member points at the live global, so one loop can set a switch before the dialog and
// read it back after.
struct Box {
  int id;
  int32_t* setting;
  const char* key;
  const char* text;
};
const Box kBoxes[] = {
    {820, &BeepOnMediaExchange, "BeepOnMediaExchange", "メディア交換要求時に音を鳴らす(&B)"},
    {821, &IndexListAutoGen, "IndexListAutoGen", "バックアップ時にインデックスリストを自動作成(&I)"},
    {822, &SaveCheckOnExit, "SaveCheckOnExit", "終了時にインデックスリストの保存確認を実施(&S)"},
    {823, &UseSystemMessageBox, "UseSystemMessageBox", "Windowsで用意されたメッセージボックスを使う(&M)"},
    {824, &NoExitCheckOnExit, "NoExitCheckOnExit", "Tallyboxの終了確認をおこなわない(&E)"},
    {825, &CompressSpeed, "CompressSpeed", "圧縮処理は処理速度優先をデフォルトとする(&P)"},
    {826, &MediaEjectOnMediaChange, "MediaEjectOnMediaChange", "メディア交換時に自動でイジェクトする(&A)"},
};

}  // namespace

class EnvironDialogTest : public QObject {
  Q_OBJECT
  TempRoot* root_ = nullptr;
  WindowHost* host_ = nullptr;

 private slots:
  void init() {
    root_ = new TempRoot;
    host_ = new WindowHost;
    ResetSettings();
  }
  void cleanup() {
    delete host_;
    delete root_;
    ResetSettings();
  }

  void eachBoxShowsAndSetsItsSwitch_data() {
    QTest::addColumn<int>("index");
    // One row per entry of kBoxes, named by control id; the bound has to follow the length of the
    // table.
    for (int i = 0; i < 7; ++i) QTest::addRow("%d", kBoxes[i].id) << i;
  }
  void eachBoxShowsAndSetsItsSwitch() {
    QFETCH(int, index);
    // Just this switch is on when the dialog is built, so a box wired to another switch shows up
    // in the ticked list.
    const Box& box = kBoxes[index];
    *box.setting = 1;
    QStringList ticked;
    QString text, title;
    const int result = RunDialog([] { return EnvironDialog(nullptr); }, [&](QWidget* d) {
      title = d->windowTitle();
      for (const Box& b : kBoxes)
        if (Control<QCheckBox>(d, b.id)->isChecked()) ticked << QString::number(b.id);
      text = Control<QCheckBox>(d, box.id)->text();
      // Every box flipped: the one on goes off, the others on.
      for (const Box& b : kBoxes) ClickId(d, b.id);
      ClickId(d, 1);
    });
    QCOMPARE(title, Utf8("動作条件の設定"));
    QCOMPARE(ticked, QStringList{QString::number(box.id)});
    QCOMPARE(text, Utf8(box.text));
    QCOMPARE(result, 1);
    for (const Box& b : kBoxes) {
      // In row 820, BeepOnMediaExchange ends at 0 with "No" in the file, and the other six end at
      // 1 with "Yes".
      QCOMPARE(*b.setting, &b == &box ? 0 : 1);
      QCOMPARE(IniValue("Generic", b.key), std::string(&b == &box ? "No" : "Yes"));
    }
  }

  void cancelLeavesSettingsAndFileUntouched() {
    char ini[260];
    QVERIFY(ConfigFilePath(ini));
    const int result = RunDialog([] { return EnvironDialog(nullptr); }, [&](QWidget* d) {
      ClickId(d, 820);
      ClickId(d, 2);
    });
    QCOMPARE(result, 2);
    // A click alters the check box alone; the global changes with OK, not before.
    QCOMPARE(BeepOnMediaExchange, 0);
    QCOMPARE(IniValue("Generic", "BeepOnMediaExchange"), std::string("<none>"));
  }

  void okRewritesEveryKeyEvenWhenNothingChanged() {
    QCOMPARE(RunDialog([] { return EnvironDialog(nullptr); }, [](QWidget* d) { ClickId(d, 1); }), 1);
    for (const Box& b : kBoxes) QCOMPARE(IniValue("Generic", b.key), std::string("No"));
    // OK also writes keys from other sections, which have no box in this dialog.
    QCOMPARE(IniValue("Logfile", "Action"), std::string("0"));
    QCOMPARE(IniValue("Directory", "Procedure"), std::string(""));
  }
};

QTEST_MAIN(EnvironDialogTest)
#include "environ_dialog_test.moc"
