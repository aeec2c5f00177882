// The exclusion settings file beside the application (its module name with
// ".dat" for the extension): the two size bounds, then one record per rule
// up to the end of the file. Loaded once at start-up, written back only on
// the user's command.
#pragma once
#include <string>

#include "shell/run_services.h"

// The settings file's Windows path.
std::string ExclusionSettingsPath();

// Replaces the rules and bounds by the file's content. No file: nothing
// changes, no message. A damaged file gives message 2058 and keeps what was
// read before the damage; memory exhaustion gives 2059.
void LoadExclusionSettings(Window owner);
// Writes the bounds and rules to a temporary file in the same folder and
// renames it over the old file, so a failed save leaves the old settings
// whole. Messages 2060 (cannot create) or 2026 (write failed) on failure,
// 2024 on success. Returns true when the file was replaced.
bool SaveExclusionSettings(Window owner);
