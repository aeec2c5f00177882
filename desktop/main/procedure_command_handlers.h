// The procedure menu's command handler: the editor PROCEDIT (104), whose
// Run starts the procedure run (UM_RUNPROCEDURE), and saving (102) or
// loading (103) the procedure through FILEREF in the procedure directory.
#pragma once
#include <cstdint>

class MainWindow;

void ProcedureCommand(MainWindow& main, uint32_t id);
