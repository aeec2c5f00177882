// The backup options shared by "tlbx backup" and "tlbx procedure add": a
// fresh job with the defaults applied, then each option changes one bit.
#pragma once
#include <string>

#include "backup/backup_job.h"
#include "cli/arguments.h"

// Fills job from SAVESET, SOURCE and the options; false with *error set on
// a usage error.
bool BackupJobFromArguments(Arguments& args, const std::string& saveSet, const std::string& source,
                            BackupJob* job, std::string* error);
