/*
 * Drives the directory settings dialog by control id and checks what it leaves in two global
 * directory buffers and in the ini file. Each test fills the globals first, because the dialog's
 * fields show them, then acts inside the callback given to RunDialog and compares once that call
 * has returned. Settings and queued answers are reset around the tests, so no stored path carries
 * over from one to the next.
 */
#include <QLineEdit>
#include <cstring>

#include "desktop/common/message_box_dialog.h"
#include "desktop/settings/envdir_dialog.h"
#include "platform/drives.h"
#include "settings/settings.h"
#include "tests/desktop/window_test_fixture.h"

class EnvdirDialogTest : public QObject {
  Q_OBJECT
  TempRoot* root_ = nullptr;
  WindowHost* host_ = nullptr;

 private slots:
  void init() {
    root_ = new TempRoot;
    host_ = new WindowHost;
    // C: stands for the c folder of the temporary root, which gives host paths under that folder a
    // drive-letter form.
    SetDriveTable({Drive{'C', root_->Folder("c"), false, 0}});
    ResetSettings();
    MessageBoxAnswers::Clear();
    RefDialogAnswers::Clear();
  }
  void cleanup() {
    delete host_;
    delete root_;
    ResetSettings();
  }

  void showsBrowsesAndStoresBothDirectories() {
    std::strcpy(ProcedureDirectory, "C:\\PROC");
    std::strcpy(IndexListDirectory, "C:\\IDX");
    QString title, procedure, indexList;
    // Queued before the dialog runs, since the click on 873 takes this answer and puts it in field
    // 871.
    RefDialogAnswers::SetNextAnswer(1, "C:\\PICKED\\");
    const int result = RunDialog([] { return EnvdirDialog(nullptr); }, [&](QWidget* d) {
      title = d->windowTitle();
      procedure = Control<QLineEdit>(d, 870)->text();
      indexList = Control<QLineEdit>(d, 871)->text();
      ClickId(d, 873);
      // A host path is typed here; OK turns root/c/procedures into C:\procedures, as compared
      // below.
      Control<QLineEdit>(d, 870)->setText(root_->Path("c/procedures"));
      ClickId(d, 1);
    });
    QCOMPARE(result, 1);
    QCOMPARE(title, Utf8("ディレクトリの設定"));
    QCOMPARE(procedure, Utf8("C:\\PROC"));
    QCOMPARE(indexList, Utf8("C:\\IDX"));
    QCOMPARE(std::string(ProcedureDirectory), std::string("C:\\procedures"));
    QCOMPARE(std::string(IndexListDirectory), std::string("C:\\PICKED\\"));
    QCOMPARE(IniValue("Directory", "Procedure"), std::string("C:\\procedures"));
    QCOMPARE(IniValue("Directory", "IndexList"), std::string("C:\\PICKED\\"));
    // The other keys are written with the same OK.
    QCOMPARE(IniValue("Generic", "SaveCheckOnExit"), std::string("No"));
  }

  void emptyFieldsAreSavedEmpty() {
    std::strcpy(ProcedureDirectory, "C:\\PROC");
    std::strcpy(IndexListDirectory, "C:\\IDX");
    RunDialog([] { return EnvdirDialog(nullptr); }, [&](QWidget* d) {
      Control<QLineEdit>(d, 870)->clear();
      Control<QLineEdit>(d, 871)->clear();
      ClickId(d, 1);
    });
    QCOMPARE(std::string(ProcedureDirectory), std::string());
    QCOMPARE(IniValue("Directory", "Procedure"), std::string());
    QCOMPARE(IniValue("Directory", "IndexList"), std::string());
  }

  void cancelAndRefusedTextChangeNothing() {
    std::strcpy(ProcedureDirectory, "C:\\PROC");
    MessageBoxAnswers::SetNextAnswer(IDOK);
    bool open = false;
    const int result = RunDialog([] { return EnvdirDialog(nullptr); }, [&](QWidget* d) {
      // OK refuses this text with one message box and keeps the dialog open, so a second click, on
      // 2, has to end it.
      Control<QLineEdit>(d, 871)->setText(Utf8("C:\\\u00E9\u0141"));  // no CP932 form
      ClickId(d, 1);
      open = d->isVisible();
      ClickId(d, 2);
    });
    QVERIFY(open);
    QCOMPARE(result, 2);
    QCOMPARE(MessageBoxAnswers::Asked().size(), size_t{1});
    QCOMPARE(std::string(ProcedureDirectory), std::string("C:\\PROC"));
    QCOMPARE(IniValue("Directory", "Procedure"), std::string("<none>"));
  }
};

QTEST_MAIN(EnvdirDialogTest)
#include "envdir_dialog_test.moc"
