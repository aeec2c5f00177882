/*
 * Defines the save-set records that runs share across the process.
 */
#include "savesets/save_set.h"

SaveSet BackupSaveSet;
SaveSet RestoreSaveSet;
SaveSet InspectSaveSet;
