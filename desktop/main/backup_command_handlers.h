// The backup menu's command handlers: the backup itself (123, Ctrl+B,
// button 203) through BACKUP and the worker thread, the exclusion rules
// (115, 112, 126, 114 through XPATH, 113 through XSIZE) and saving them
// (748).
#pragma once
#include <cstdint>

class MainWindow;

void BackupCommand(MainWindow& main, uint32_t id);
void ExclusionCommand(MainWindow& main, uint32_t id);
void SaveExclusionsCommand(MainWindow& main, uint32_t id);
