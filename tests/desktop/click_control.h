// A click by control id as a user makes it: on a push button's middle, or
// on the indicator of a check box or radio button (a click far right of a
// check box's text does not toggle it).
#pragma once
#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QtTest>

#include "desktop/common/dialog_template.h"

inline void ClickId(QWidget* dialog, int id) {
  QAbstractButton* button = Control<QAbstractButton>(dialog, id);
  QVERIFY2(button != nullptr, qPrintable(dialog->objectName() + QString(" has no control %1").arg(id)));
  const bool indicator = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
  QTest::mouseClick(button, Qt::LeftButton, {}, indicator ? QPoint(6, button->height() / 2) : button->rect().center());
}
