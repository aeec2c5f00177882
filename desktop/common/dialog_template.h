// Dialog templates: the .ui files beside their dialogs. Each control's
// objectName is "id_" and its control id ("id_604"; the dialog reaches it
// through its uic member, tests by FindControl); labels are named
// "lbl_..." and end in a letter. Geometries in a template are dialog
// units, converted to pixels when a dialog is built: x units are 1/4 of
// the dialog font's average character width, y units 1/8 of its height.
// The dialog font is the CJK UI font.
#pragma once
#include <QFont>
#include <QSize>
#include <QString>
#include <QWidget>
#include <string>

#include "shell/message_ids.h"

QFont DialogFont();
// Pixels per 4 x units and per 8 y units of the font.
QSize DialogBaseUnits(const QFont& font);
// Sets the dialog font, converts every named child's geometry and the dialog's
// own size from dialog units to pixels, fixes the dialog's size, and gives it
// the keyboard of a template dialog (dialog_keys.h).
void ApplyDialogUnits(QWidget* dialog);
int DialogUnitsToPixelsX(const QFont& font, int units);
int DialogUnitsToPixelsY(const QFont& font, int units);

// The engine's ANSI texts shown in a window (invalid bytes as U+FFFD).
QString FromAnsi(const char* text);
QString FromAnsi(const std::string& text);
// Shown texts of the message table (by table index, or by id).
QString Msg(int n);
QString Msg(MessageId id);
