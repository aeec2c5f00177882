// The inspection commands' handlers: view (120, toolbar 205)
// and test (119, toolbar 206) through VIEWTEST and their workers, and the
// five index-list commands (125 create, 108 load, 107 save, 106 edit the
// linked name, 105 save as text) with VIEWTEST or FILEREF.
#pragma once
#include <cstdint>

class MainWindow;

void ViewCommand(MainWindow& main, uint32_t id);
void TestCommand(MainWindow& main, uint32_t id);
void CreateIndexCommand(MainWindow& main, uint32_t id);
// 105, 106, 107 and 108.
void IndexListCommand(MainWindow& main, uint32_t id);
