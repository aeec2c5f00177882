// BACKUP: the settings of one backup job, for the backup command and, in
// recipe mode, for the procedure editor. Modal; UI thread only.
#pragma once
#include <QWidget>
#include <cstdint>

#include "backup/backup_job.h"

// 1 while the procedure editor edits a recipe's job: the dialog then reads
// "レシピの編集" with the button "設定". Read when the dialog opens.
extern uint32_t RecipeEditMode;

// Applies the job's first-use defaults, then shows the dialog on it: 1 when
// the user confirmed (the job holds the new settings), 2 when cancelled
// (the job is unchanged apart from the defaults).
int EditBackupJob(QWidget* owner, BackupJob& job);
