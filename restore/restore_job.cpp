/*
 * Holds the single definitions behind the header's extern declarations, both value-initialised.
 */
#include "restore/restore_job.h"

RestoreJob TheRestoreJob{};
RestoreRunRecord TheRestoreRunRecord{};
