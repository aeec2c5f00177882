/*
 * Converts between a control's object name and the id at its end, found by walking back over the
 * trailing digits: "id_604" gives 604, "lbl_icon" gives -1.
 */
#include "desktop/common/control_id.h"

#include <QWidget>

int ControlId(const QObject* control) {
  const QString name = control->objectName();
  int start = name.size();
  while (start > 0 && name[start - 1].isDigit()) --start;
  if (start == name.size()) return -1;
  bool ok = false;
  const int id = name.mid(start).toInt(&ok);
  // Digits that do not fit an int count as no id.
  return ok ? id : -1;
}

QWidget* FindControl(QWidget* window, int id) {
  if (window == nullptr) return nullptr;
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (ControlId(child) == id) return child;
  }
  return nullptr;
}

QString ControlName(const char* prefix, int id) {
  return QString::fromLatin1(prefix) + QLatin1Char('_') + QString::number(id);
}
