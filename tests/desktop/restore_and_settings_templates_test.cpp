// The templates of INDEXLIST, RESTORE, VIEWTEST, ENVIRON, ENVDIR and
// LOGOPTION in the CJK dialog font: no text cut by its control (with the
// widest texts the fields get), and sizes in dialog units.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QtTest>
#include <cstring>

#include "desktop/common/dialog_template.h"
#include "desktop/inspect/view_test_dialog.h"
#include "desktop/restore/index_list_dialog.h"
#include "desktop/restore/restore_dialog.h"
#include "desktop/settings/envdir_dialog.h"
#include "desktop/settings/environ_dialog.h"
#include "desktop/settings/logoption_dialog.h"
#include "inspect/index_list.h"
#include "tests/desktop/window_test_fixture.h"

namespace {

// Measures the named labels and buttons in the dialog's current font and returns one line for each
// whose text doesn't fit; an empty list means nothing is cut. Other kinds of control are skipped.
QStringList Clipped(QWidget* dialog) {
  QStringList clipped;
  for (QWidget* w : dialog->findChildren<QWidget*>()) {
    // Leaves out unnamed children and the ones Qt creates for its own use, whose names begin with
    // qt_.
    if (w->objectName().isEmpty() || w->objectName().startsWith("qt_")) continue;
    QString text;
    int room = 0;
    int needed = 0;
    const QFontMetrics fm = w->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->text().isEmpty()) continue;
      // The & only marks the shortcut letter and isn't drawn, so it must not count towards the
      // width.
      text = QString(label->text()).remove('&');
      room = label->contentsRect().width();
      if (label->wordWrap()) {
        // A wrapped text must fit the label's height.
        const int height = label->heightForWidth(room);
        if (height > label->height())
          clipped << w->objectName() + QString(": wrapped text needs %1 > %2 pixels").arg(height).arg(label->height());
        // The width check below would measure the text as one line and report every wrapped label.
        continue;
      }
      needed = fm.horizontalAdvance(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      text = QString(button->text()).remove('&');
      // Keeps 8 pixels for the edges. A push button 60 pixels wide has room for 52; a check box of
      // that width with a 13 pixel indicator has 60 - 8 - 13 - 4 = 35.
      room = button->width() - 8;
      if (!qobject_cast<QPushButton*>(w)) room -= button->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4;
      needed = fm.horizontalAdvance(text);
    } else {
      continue;
    }
    // A line taller than its control is cut too, even where the width is enough.
    if (needed > room || fm.height() > w->height())
      clipped << w->objectName() + ": " + text + QString(" (%1 > %2)").arg(needed).arg(room);
  }
  return clipped;
}

}  // namespace

// Opens each dialog through its own entry function, so the text is measured as the running program
// lays it out.
class RestoreAndSettingsTemplatesTest : public QObject {
  Q_OBJECT
  TempRoot* root_ = nullptr;
  WindowHost* host_ = nullptr;

  // Clipped texts of the dialog open() shows, after fill(d) put texts in.
  QStringList Check(std::function<void()> open, QSize units, std::function<void(QWidget*)> fill = {}) {
    QStringList found;
    // Queued before open(), which blocks until the reject() at the end of this lambda. fill has to
    // run before the measuring, or the fields would be judged by their opening texts.
    OnNextModal([&](QWidget* d) {
      if (fill) fill(d);
      found = Clipped(d);
      const QFont font = DialogFont();
      // The size must match exactly: units are the template's width and height, converted with the
      // dialog font.
      if (d->size() != QSize(DialogUnitsToPixelsX(font, units.width()), DialogUnitsToPixelsY(font, units.height())))
        found << d->objectName() + ": size";
      static_cast<QDialog*>(d)->reject();
    });
    open();
    return found;
  }

 private slots:
  void init() {
    root_ = new TempRoot;
    host_ = new WindowHost;
  }
  // The index list is global and would otherwise outlive the test.
  void cleanup() {
    delete host_;
    delete root_;
    IndexListClear();
  }

  void noTextIsCut() {
    IndexListStart("C:\\SET");
    // One entry gives the index list dialog a line to show.
    IndexListAppend("C:\\a", 1, 0, FileInfo{});
    QStringList found = Check([] { ChooseIndexEntries(nullptr); }, {346, 184}, [](QWidget* d) {
      // The widest texts the detail fields get; the name as 80 letters of
      // the average width the dialog units are made of.
      const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
      QString name;
      // The 52 letters repeat: the 80 are the whole set once, then A to Z, a and b.
      for (int i = 0; i < 80; ++i) name += letters[i % letters.size()];
      Control<QLabel>(d, 798)->setText(name);
      Control<QLabel>(d, 797)->setText("2088-12-28 23:59:59");
      // The largest value of 32 bits, with its separators.
      Control<QLabel>(d, 796)->setText("4,294,967,295");
      Control<QLabel>(d, 795)->setText("rhsa");
    });
    // A failure names the clipped controls and ends the function, so the dialogs after it aren't
    // opened in that run.
    QVERIFY2(found.isEmpty(), qPrintable(found.join("; ")));
    RestoreJob job{};
    found = Check([&] { RestoreDialog(nullptr, job); }, {297, 215});
    QVERIFY2(found.isEmpty(), qPrintable(found.join("; ")));
    ViewTestJob vt{};
    vt.title = "";
    found = Check([&] { ChooseSaveSet(nullptr, vt); }, {236, 66});
    QVERIFY2(found.isEmpty(), qPrintable(found.join("; ")));
    found = Check([] { EnvironDialog(nullptr); }, {241, 125});
    QVERIFY2(found.isEmpty(), qPrintable(found.join("; ")));
    found = Check([] { EnvdirDialog(nullptr); }, {240, 96});
    QVERIFY2(found.isEmpty(), qPrintable(found.join("; ")));
    found = Check([] { LogOptionDialog(nullptr); }, {272, 160});
    QVERIFY2(found.isEmpty(), qPrintable(found.join("; ")));
  }
};

QTEST_MAIN(RestoreAndSettingsTemplatesTest)
#include "restore_and_settings_templates_test.moc"
