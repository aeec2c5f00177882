// The main window's own command handlers: exit (124, Ctrl+X, button 207),
// the manual (118 its index, 117 help on help) and ABOUT (116).
#pragma once
#include <cstdint>

class MainWindow;

void ExitCommand(MainWindow& main, uint32_t id);
void HelpIndexCommand(MainWindow& main, uint32_t id);
void HelpOnHelpCommand(MainWindow& main, uint32_t id);
void AboutCommand(MainWindow& main, uint32_t id);
