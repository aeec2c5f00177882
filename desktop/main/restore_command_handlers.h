// The restore command's handler (121, Ctrl+R, button 204): the RESTORE
// dialog, then the full or index restore worker on the worker thread.
#pragma once
#include <cstdint>

class MainWindow;

void RestoreCommand(MainWindow& main, uint32_t id);
