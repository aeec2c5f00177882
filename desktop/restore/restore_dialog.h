// RESTORE: edits the restore settings before a restore. The job changes
// only on the run button; with the index restore ticked the run button
// leads to INDEXLIST, and its confirmation makes the save-set name the
// index list's linked name. Modal; 1 (run) or 2 (cancelled).
#pragma once
#include <QWidget>

#include "restore/restore_job.h"

int RestoreDialog(QWidget* owner, RestoreJob& job);
