/*
 * Checks that dialogs built from templates get their size from the dialog font and that their
 * label and button texts fit. Dialogs the test can construct itself are measured directly, without
 * being shown. The reference dialogs run inside a blocking call, so they are measured from a timer
 * callback while open and then rejected.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QtTest>
#include <functional>

#include "desktop/common/dialog_template.h"
#include "desktop/common/fileref_dialog.h"
#include "desktop/common/info_window.h"
#include "desktop/common/message_box_dialog.h"
#include "desktop/common/ptref_dialog.h"
#include "desktop/common/ssref_dialog.h"
#include "desktop/common/status_dialog.h"
#include "desktop/common/wait_note_dialog.h"
#include "desktop/savesets/mediaset_dialog.h"
#include "platform/drives.h"
#include "platform/path.h"
#include "tests/desktop/clipped_text.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

QStringList Clipped(QWidget* dialog) { return ClippedTexts(dialog); }

}  // namespace

class DialogTemplateTest : public QObject {
  Q_OBJECT
 private:
  TempRoot* root_ = nullptr;
  // The callback fires in the event loop that open() runs, so found is already filled when open()
  // returns. Rejecting the dialog is what lets that call return.
  QStringList CheckModal(std::function<void()> open) {
    QStringList found;
    OnNextModal([&](QWidget* d) {
      found = Clipped(d);
      static_cast<QDialog*>(d)->reject();
    });
    open();
    return found;
  }

 private slots:
  // Runs before each test function. The drive table must be set after TempRoot exists, because C:
  // maps to a folder below it.
  void init() {
    root_ = new TempRoot;
    SetDriveTable({Drive{'C', root_->Folder("c"), false, 0}});
    SetCurrentDirectory("C:\\");
  }
  void cleanup() { delete root_; }

  void dialogUnitsFollowTheFont() {
    const QFont font = DialogFont();
    const QSize base = DialogBaseUnits(font);
    QVERIFY(base.width() > 0 && base.height() > 0);
    // Four horizontal units make one base width and eight vertical units one base height: with a
    // base width of 8, 274 units are 548 pixels.
    QCOMPARE(DialogUnitsToPixelsX(font, 4), base.width());
    QCOMPARE(DialogUnitsToPixelsY(font, 8), base.height());
    StatusDialog save(StatDialog::kSave, nullptr);
    QCOMPARE(save.width(), DialogUnitsToPixelsX(font, 274));  // the template's width
    QVERIFY(!save.isSizeGripEnabled());
    QCOMPARE(save.minimumSize(), save.maximumSize());
  }

  void noTemplateTextIsCut() {
    StatusDialog save(StatDialog::kSave, nullptr);
    StatusDialog load(StatDialog::kLoad, nullptr);
    StatusDialog vt(StatDialog::kVt, nullptr);
    // ClippedTexts skips empty labels, so long values go in before measuring; 4,294,967,295 is the
    // largest unsigned 32-bit number.
    save.SetField(611, "100.0");
    save.SetField(602, "4,294,967,295");
    MessageBoxDialog yesNo(nullptr, "?", kBoxTitle, MB_YESNO | MB_ICONQUESTION);
    MessageBoxDialog ok(nullptr, "!", kBoxTitle, MB_ICONHAND);
    InfoWindow info(nullptr);
    SaveSet s{};
    s.purpose = 1;
    MediaSetDialog media(nullptr, s);
    for (QWidget* d : std::initializer_list<QWidget*>{&save, &load, &vt, &yesNo, &ok, &info, &media})
      QVERIFY2(Clipped(d).isEmpty(), qPrintable(d->objectName() + ": " + Clipped(d).join("; ")));
    char result[kMaxPath];
    RefRequest r;
    r.mask = "*.001";
    r.result = result;
    QStringList found = CheckModal([&] { SsRef(nullptr, r); });
    QVERIFY2(found.isEmpty(), qPrintable(found.join("; ")));
    found = CheckModal([&] { PtRef(nullptr, r); });
    QVERIFY2(found.isEmpty(), qPrintable(found.join("; ")));
    found = CheckModal([&] { FileRef(nullptr, r); });
    QVERIFY2(found.isEmpty(), qPrintable(found.join("; ")));
  }
};

QTEST_MAIN(DialogTemplateTest)
#include "dialog_template_test.moc"
