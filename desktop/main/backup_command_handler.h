// The backup command (menu, Ctrl+B, button 1): BACKUP on the process-wide
// job, then the file selection and the backup run on the main window's
// worker thread.
#pragma once

class MainWindow;

void BackupCommand(MainWindow& main);
