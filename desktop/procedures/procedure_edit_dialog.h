// PROCEDIT, the procedure editor.
// UI thread only.
#pragma once
#include <QWidget>

// The editor on the process-wide recipe list: 1 when it ended with Run,
// 2 with Close or Esc. Either way QuitAfterProcedure takes the state of
// its check box.
int EditProcedure(QWidget* owner);
