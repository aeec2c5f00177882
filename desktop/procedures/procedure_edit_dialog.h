// PROCEDIT, the procedure editor, and the procedure menu's commands.
// UI thread only.
#pragma once
#include <QWidget>
#include <cstdint>

// The editor on the process-wide recipe list: 1 when it ended with Run,
// 2 with Close or Esc. Either way QuitAfterProcedure takes the state of
// its check box.
int EditProcedure(QWidget* owner);

// Commands 102 (save), 103 (load) and 104 (the editor). Returns 1 when the
// editor ended with Run, so the caller starts the procedure run; else 0.
int ProcedureCommand(QWidget* owner, uint32_t id);
