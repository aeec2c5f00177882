/*
 * Saves the configuration and shows a message only if that fails.
 */
#include "settings/settings_save.h"

#include "settings/config_file.h"
#include "shell/message_ids.h"

void SaveSettingsReported(Window owner) {
  if (!SaveSettings()) msgbox(owner, msg(kMsgDataWriteFailed), kBoxTitle, MB_ICONHAND);
}
