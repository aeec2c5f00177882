/*
 * Passes the settings commands on to their dialogs, using neither the command id nor what a dialog
 * returns. Saving the lines depends on CurrentInfoWindow: when it gives null, a message box is
 * shown and nothing is saved.
 */
#include "desktop/main/settings_command_handlers.h"

#include "desktop/common/info_window.h"
#include "desktop/common/message_box_dialog.h"
#include "desktop/main/main_window.h"
#include "desktop/settings/envdir_dialog.h"
#include "desktop/settings/environ_dialog.h"
#include "desktop/settings/logoption_dialog.h"
#include "shell/message_ids.h"
#include "shell/run_services.h"

void EnvironCommand(MainWindow& main, uint32_t) { EnvironDialog(&main); }
void LogOptionCommand(MainWindow& main, uint32_t) { LogOptionDialog(&main); }
void EnvdirCommand(MainWindow& main, uint32_t) { EnvdirDialog(&main); }

void SaveBackLogCommand(MainWindow& main, uint32_t) {
  if (InfoWindow* w = CurrentInfoWindow()) {
    w->SaveBackLog();
    return;
  }
  ShowMessageBox(&main, msg(kMsgInfoWindowNotOpen), kBoxTitle, MB_ICONHAND);
}
