// The OK buttons of the settings dialogs: the whole configuration file is
// written; a failed write is reported with message 2033 (MB_ICONHAND,
// owned by owner) and the settings in memory stay in force.
#pragma once
#include "shell/run_services.h"

void SaveSettingsReported(Window owner);
