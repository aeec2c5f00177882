// Texts of a dialog that do not fit their control in its font, as
// "control: text (needed > room)".
#pragma once
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStringList>
#include <QWidget>

inline QStringList ClippedTexts(QWidget* dialog) {
  QStringList clipped;
  for (QWidget* w : dialog->findChildren<QWidget*>()) {
    if (w->objectName().isEmpty() || w->objectName().startsWith("qt_")) continue;
    QString text;
    int room = 0;
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->wordWrap() || label->text().isEmpty()) continue;
      text = label->text();
      room = label->contentsRect().width();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      text = button->text();
      // The frame and margins of a push button; the indicator of a check
      // box or radio button too.
      room = button->width() - 8;
      if (!qobject_cast<QPushButton*>(w)) room -= button->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4;
    } else {
      continue;
    }
    const QString shown = QString(text).remove('&');
    const int needed = w->fontMetrics().horizontalAdvance(shown);
    const int height = w->fontMetrics().height();
    if (needed > room || height > w->height())
      clipped << w->objectName() + ": " + shown + QString(" (%1 > %2)").arg(needed).arg(room);
  }
  return clipped;
}
