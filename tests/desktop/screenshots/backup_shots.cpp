// The backup set: BACKUP (direct and as a recipe), the exclusion dialogs
// XPATH and XSIZE, the procedure editor PROCEDIT and PROCTITLE.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <cstdio>

#include "backup/backup_job.h"
#include "backup/exclusion_rules.h"
#include "capture.h"
#include "desktop/backup/backup_dialog.h"
#include "desktop/backup/exclusion_rules_dialog.h"
#include "desktop/common/control_id.h"
#include "desktop/procedures/procedure_edit_dialog.h"
#include "desktop/procedures/recipe_title_dialog.h"
#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/path.h"
#include "platform/system.h"
#include "procedures/recipe.h"
#include "shell/run_services.h"
#include "shots.h"

namespace {

// The source literals are UTF-8, while the job and recipe texts hold ANSI bytes.
std::string Ansi(const char* utf8) { return Utf8ToAnsiLossy(utf8); }

// The title is cut to its field by snprintf. The mask is passed on unconverted, so callers must
// give plain ASCII, as those below do.
Recipe Named(const char* title, const char* saveSet, const char* source, const char* mask) {
  Recipe r = EmptyRecipe();
  std::snprintf(r.title, sizeof r.title, "%s", Ansi(title).c_str());
  StoreBackupJobTexts(r.job, Ansi(saveSet).c_str(), Ansi(source).c_str(), mask);
  ApplyBackupJobDefaults(r.job);
  return r;
}

}  // namespace

void ShootBackupDialogs(const QString& temp) {
  QDir().mkpath(temp + "/c");
  // Drive C: is a temporary folder, so the paths in the dialogs lead into it and not to a real
  // disk.
  SetDriveTable({Drive{'C', (temp + "/c").toStdString(), false, 0}});

  BackupJob job{};
  StoreBackupJobTexts(job, "B:\\MONDAY", Ansi("C:\\データ\\報告書\\").c_str(), "*.*");
  ApplyBackupJobDefaults(job);
  // Added with |= after the defaults, so that flags set there are kept.
  job.flags |= BJ_DATE_RANGE | BJ_DIFFERENTIAL | BJ_NO_WAIT_FIRST_MEDIUM;
  job.startPreset = 7;  // 先月
  job.endYear = 2026;
  job.endMonth = 12;
  job.endDay = 20;
  ShootNextModal("backup.png");
  EditBackupJob(nullptr, job);

  // A global switch that makes the same dialog appear in its recipe form. It goes back to 0 after
  // the picture.
  RecipeEditMode = 1;
  Recipe daily = Named("毎日の報告書", "B:\\DAILY", "C:\\データ\\報告書\\", "*.doc");
  ShootNextModal("backup_recipe.png");
  EditBackupJob(nullptr, daily.job);
  RecipeEditMode = 0;

  // The order matters for the picture below: row 1, counted from 0, is the weekly recipe.
  AppendRecipe(daily);
  AppendRecipe(Named("週次の全体バックアップ", "B:\\WEEKLY", "C:\\データ\\", "*.*"));
  AppendRecipe(Named("設定ファイル", "B:\\CONFIG", "C:\\設定\\", "*.ini"));
  QuitAfterProcedure = 1;
  ShootNextModal("procedit.png", [](QWidget* d) {
    auto* list = qobject_cast<QListWidget*>(FindControl(d, 850));
    list->setFocus();
    list->setCurrentRow(1);
  });
  EditProcedure(nullptr);
  ShootNextModal("proctitle.png");
  EditRecipeTitle(nullptr, daily);

  // Both lists are filled before either picture, and each dialog is opened for one kind of rule.
  AddExclusionRule(XR_SAVE_PATH, Ansi("c:\\データ\\一時ファイル\\").c_str(), 1);
  AddExclusionRule(XR_SAVE_PATH, "c:\\cache\\", 0);
  AddExclusionRule(XR_COMPRESS_EXT, ".zip", 0);
  AddExclusionRule(XR_COMPRESS_EXT, ".jpg", 0);
  ShootNextModal("xpath.png", [](QWidget* d) {
    // Only typed into the field, with no button pressed, so the picture shows an entry about to be
    // added.
    qobject_cast<QLineEdit*>(FindControl(d, 747))->setText(QString::fromUtf8("C:\\データ\\作業中"));
    qobject_cast<QCheckBox*>(FindControl(d, 740))->setChecked(true);
  });
  EditExclusionRules(nullptr, XR_SAVE_PATH);
  ShootNextModal("xpath_extensions.png", [](QWidget* d) {
    qobject_cast<QLineEdit*>(FindControl(d, 747))->setText(QStringLiteral("mp4"));
  });
  EditExclusionRules(nullptr, XR_COMPRESS_EXT);
  // EditCompressSizes() gets no values, so the globals are set first. 67108864 is 64 * 1024 *
  // 1024.
  CompressSizeUpper = 67108864;
  CompressSizeLower = 512;
  ShootNextModal("xsize.png");
  EditCompressSizes(nullptr);
}
