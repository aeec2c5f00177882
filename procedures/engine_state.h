// Every process-wide record of the engine back to its start-up value: the
// jobs and their run records, the lists (selection, exclusion rules, index
// list, recipes), the save sets, the input buffer, the media state, the
// stop flags, the settings, the platform's drive table, code page and
// current directories as the settings folder gives them, and the seams
// tests set (clock, file faults, extended attributes, drive probe pause).
// Open save-set volumes are closed. For a fresh start in one process, as
// tests need it.
#pragma once

void ResetEngineState();
