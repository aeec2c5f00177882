/*
 * Turns a form laid out in dialog units into a dialog sized in pixels, and converts the engine's
 * texts for display. ApplyDialogUnits belongs after setupUi and runs once per dialog: it reads the
 * geometries as units and overwrites them with pixels, so a second call would scale them again.
 */
#include "desktop/common/dialog_template.h"

#include <QFontMetrics>
#include <QVariant>

#include "desktop/common/dialog_keys.h"
#include "platform/code_page.h"
#include "shell/run_services.h"

QFont DialogFont() {
  QFont font(QStringLiteral("Noto Sans CJK JP"), 9);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QSize DialogBaseUnits(const QFont& font) {
  // As the system takes them: the average width of the Latin letters,
  // rounded, and the font's height.
  const QFontMetrics fm(font);
  const int letters = fm.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Halves the sum over 26 with rounding: 390 pixels for the 52 letters give 15, then 16 / 2 = 8
  // for an average of 7.5.
  return QSize((letters / 26 + 1) / 2, fm.height());
}

int DialogUnitsToPixelsX(const QFont& font, int units) {
  // Adding half the divisor rounds to the nearest pixel: 5 units at a base width of 7 are (35 + 2)
  // / 4 = 9.
  return (units * DialogBaseUnits(font).width() + 2) / 4;
}

int DialogUnitsToPixelsY(const QFont& font, int units) {
  return (units * DialogBaseUnits(font).height() + 4) / 8;
}

void ApplyDialogUnits(QWidget* dialog) {
  const QFont font = DialogFont();
  dialog->setFont(font);
  auto toPixels = [&](const QRect& r) {
    const int x = DialogUnitsToPixelsX(font, r.x());
    const int y = DialogUnitsToPixelsY(font, r.y());
    // Both edges are converted and then subtracted, so controls that touch in units also touch in
    // pixels. At a base width of 7, x 2 and width 1 run from 4 to 5, a width of 1; converting the
    // width alone would give 2.
    return QRect(x, y, DialogUnitsToPixelsX(font, r.x() + r.width()) - x,
                 DialogUnitsToPixelsY(font, r.y() + r.height()) - y);
  };
  for (QWidget* child : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    const QString name = child->objectName();
    // Skips unnamed children and Qt's internal ones, whose geometry does not come from the
    // template.
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
    child->setGeometry(toPixels(child->geometry()));
  }
  const QSize size(DialogUnitsToPixelsX(font, dialog->width()),
                   DialogUnitsToPixelsY(font, dialog->height()));
  dialog->setFixedSize(size);
  UseDialogKeys(dialog);
}

QString FromAnsi(const char* text) {
  // A null must not reach the conversion to std::string, which is undefined for it.
  if (!text) return {};
  return QString::fromStdString(AnsiToUtf8Lossy(text));
}

QString FromAnsi(const std::string& text) { return QString::fromStdString(AnsiToUtf8Lossy(text)); }

QString Msg(int n) { return FromAnsi(msg(n)); }

QString Msg(MessageId id) { return FromAnsi(msg(id)); }
