// Qt's own texts in Japanese: the standard buttons of the system message
// box before and after the application installs Qt's translation.
#include <QAbstractButton>
#include <QMessageBox>
#include <QtTest>

#include "desktop/common/message_box_dialog.h"
#include "desktop/main/qt_translation.h"
#include "settings/settings.h"
#include "shell/run_services.h"
#include "window_test_fixture.h"

namespace {

// The texts of the system box's buttons for the style, its answer given
// closed by Esc.
QStringList SystemBoxButtons(uint32_t style) {
  QStringList texts;
  OnNextModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box) return static_cast<QDialog*>(w)->reject();
    for (QAbstractButton* b : box->buttons()) texts << b->text();
    QTest::keyClick(box, Qt::Key_Escape);
  });
  ShowMessageBox(nullptr, "?", "TLBX32", style);
  texts.sort();
  return texts;
}

}  // namespace

class QtTranslationTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    MessageBoxAnswers::Clear();
    UseSystemMessageBox = 1;
  }
  void cleanup() { UseSystemMessageBox = 0; }

  void standardButtonsSpeakJapanese() {
    // Qt alone speaks English, so the test sees the translation's work.
    QCOMPARE(SystemBoxButtons(MB_YESNO | MB_ICONQUESTION), (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes")}));
    QVERIFY(InstallQtTranslation(*QCoreApplication::instance()));
    const QStringList yesNo = SystemBoxButtons(MB_YESNO | MB_ICONQUESTION);
    QCOMPARE(yesNo.size(), 2);
    QVERIFY2(yesNo.filter(QStringLiteral("はい")).size() == 1, qPrintable(yesNo.join(QLatin1Char(' '))));
    QVERIFY2(yesNo.filter(QStringLiteral("いいえ")).size() == 1, qPrintable(yesNo.join(QLatin1Char(' '))));
    // A standard dialog text of Qt's own, as the file dialog shows it.
    QVERIFY(QCoreApplication::translate("QFileDialog", "File &name:") != QStringLiteral("File &name:"));
  }
};

QTEST_MAIN(QtTranslationTest)
#include "qt_translation_test.moc"
