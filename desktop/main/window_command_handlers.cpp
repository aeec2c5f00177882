/*
 * Adapts the main window's commands to one handler signature; the id goes unread because each
 * handler does one fixed thing.
 */
#include "desktop/main/window_command_handlers.h"

#include "desktop/common/about_dialog.h"
#include "desktop/main/main_window.h"

void ExitCommand(MainWindow& main, uint32_t) { main.close(); }
void HelpIndexCommand(MainWindow& main, uint32_t) { main.OpenHelp(HelpPage::kIndex); }
void HelpOnHelpCommand(MainWindow& main, uint32_t) { main.OpenHelp(HelpPage::kHelpOnHelp); }
void AboutCommand(MainWindow& main, uint32_t) { ShowAboutBox(&main); }
