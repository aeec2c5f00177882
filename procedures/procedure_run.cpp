/*
 * Runs the recipes in list order on one worker, between a begin and an end step that handle the
 * windows. A missing source fails its recipe only, whereas a backup that does not complete ends
 * the loop. The worker leaves the first troubled title in FirstRecipeNotDone, which is cleared at
 * each start.
 */
#include "procedures/procedure_run.h"

#include <cstdio>

#include "backup/backup_run.h"
#include "backup/file_selection.h"
#include "procedures/recipe.h"
#include "settings/settings.h"
#include "shell/message_ids.h"
#include "shell/run_result.h"
#include "shell/run_tally.h"

namespace {

void LineWithTitle(MessageId message, const char* title) {
  char line[512];
  std::snprintf(line, sizeof line, msg(message), title);
  InfoLine(line);
}

// Keeps the first title only; later calls change nothing unless that title was empty.
void NoteNotDone(const Recipe& recipe) {
  if (FirstRecipeNotDone.empty()) FirstRecipeNotDone = recipe.title;
}

}  // namespace

std::string FirstRecipeNotDone;

int ProcedureWorker(Window main) {
  int result = kRunOk;
  char line[512];
  FirstRecipeNotDone.clear();
  for (Recipe& recipe : RecipeList) {
    // The tally runs across recipes, so only the difference counts: going from 3 to 5 during a
    // recipe marks it as not done, though the result stays kRunOk.
    const int32_t shortfallsBefore = ShortfallTotal(TheRunTally);
    LineWithTitle(kMsgRecipeStarts, recipe.title);
    InfoLine(msg(kMsgSelectingFiles));
    // A recipe whose source has gone fails; the others still run.
    if (!SourceIsDirectory(recipe.job.sourcePath)) {
      std::snprintf(line, sizeof line, msg(kMsgSourceMissing), recipe.job.sourcePath);
      InfoLine(line);
      NoteNotDone(recipe);
      // Never set back, so a later recipe that succeeds does not hide this failure.
      result = kRunFailed;
      continue;
    }
    // The selection is shared by all recipes, so the previous one's files are dropped first.
    FreeSelectedFiles();
    int32_t directories = 0;
    int32_t files = 0;
    const int32_t n = SelectFiles(recipe.job, &directories, &files);
    if (n < 1) {
      InfoLine(msg(kMsgNothingToBackUp));
      continue;
    }
    std::snprintf(line, sizeof line, msg(kMsgFilesSelected), static_cast<int>(n));
    InfoLine(line);
    PlanRunTally(n, SelectedBytes(SelectedFileList));
    BackupRunRecord record{main, n, &recipe.job, RunThreadCount()};
    if (RecipeBackup(&record) == kRunOk) {
      if (ShortfallTotal(TheRunTally) != shortfallsBefore) NoteNotDone(recipe);
      LineWithTitle(kMsgRecipeDone, recipe.title);
      continue;
    }
    NoteNotDone(recipe);
    msgbox(main, msg(kMsgRunInterrupted), kBoxTitle, MB_ICONHAND);
    result = kRunFailed;
    break;
  }
  // Posted on every way out of the loop, the break included, since the end of the run waits for
  // it.
  PostMessageToMain(main, UM_PROCEDUREEND);
  return result;
}

void BeginProcedureRun(Window main) {
  ResetRunTally();
  InfoOpen(main);
  SaveStatOpen(main);
  SaveStatEnableCancel(0);
  InfoClear();
  InfoLine(msg(kMsgBackupStarts));
}

int EndProcedureRun() {
  InfoEnableClose(1);
  SaveStatClose();
  return QuitAfterProcedure == 1 ? 1 : 0;
}

// The quit flag from EndProcedureRun is not passed on here.
int RunProcedure(Window main) {
  BeginProcedureRun(main);
  const int result = ProcedureWorker(main);
  EndProcedureRun();
  return result;
}
