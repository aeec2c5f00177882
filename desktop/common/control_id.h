// Controls of a window or dialog carry their template id at the end of
// their objectName ("button_516", "edit731", "status_11"), so code and
// tests find a control by the id the dialog procedure uses. Labels and
// other unnamed controls must not end in digits (rename uic's "label_2").
#pragma once
#include <QString>

class QObject;
class QWidget;

// The id at the end of the object's name, or -1 when it has none.
int ControlId(const QObject* control);
// The first descendant of window whose name ends in the id, or null.
QWidget* FindControl(QWidget* window, int id);
// A name for a control made in code: prefix, '_', id.
QString ControlName(const char* prefix, int id);
