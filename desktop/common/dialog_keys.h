// The keyboard of a template dialog, as a dialog manager gives it: Return
// presses the push button that has the focus, and the default button only
// while the focus is on a control that is no push button; Space presses
// the focused button; the edit that takes the first focus when the dialog
// opens has its text selected, so typing replaces a pre-filled name (Tab
// into an edit selects its text as well).
#pragma once
#include <QWidget>

void UseDialogKeys(QWidget* dialog);
