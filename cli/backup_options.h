// The backup options shared by "tlbx backup" and "tlbx procedure add": a
// fresh job with the defaults applied, then each option changes one bit.
#pragma once
#include <string>

#include "backup/backup_job.h"
#include "cli/arguments.h"

// Fills job from SAVESET, SOURCE and the options. False with *error set on
// a usage error; false with *error empty when a message naming the fault
// has been written already.
bool BackupJobFromArguments(Arguments& args, const std::string& saveSet, const std::string& source,
                            BackupJob* job, std::string* error);

// A date option as tlbx takes it: YYYY/M/D of a real day from 1980 to
// 2107, an English preset name or a preset as the date box shows it. The
// box text for it; false when it is no date.
bool DateArgument(const std::string& word, std::string* boxText);
