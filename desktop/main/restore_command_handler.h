// The restore command (121, toolbar 204): the RESTORE dialog, then the
// full or index restore worker on the worker thread.
#pragma once

class MainWindow;

void RestoreCommand(MainWindow& main);
