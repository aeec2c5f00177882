#include "procedures/procedure_run.h"

#include <cstdio>

#include "backup/backup_run.h"
#include "backup/file_selection.h"
#include "procedures/recipe.h"
#include "shell/message_table.h"
#include "shell/run_tally.h"

namespace {

void LineWithTitle(int message, const char* title) {
  char line[512];
  std::snprintf(line, sizeof line, msg(message), title);
  InfoLine(line);
}

}  // namespace

int ProcedureWorker(Window main) {
  int result = 1;
  char line[512];
  for (Recipe& recipe : RecipeList) {
    LineWithTitle(92, recipe.title);
    InfoLine(msg(90));
    // A recipe whose source has gone fails; the others still run.
    if (!SourceIsDirectory(recipe.job.sourcePath)) {
      std::snprintf(line, sizeof line, msg(kMsgSourceMissing), recipe.job.sourcePath);
      InfoLine(line);
      result = 2;
      continue;
    }
    FreeSelectedFiles();
    int32_t directories = 0;
    int32_t files = 0;
    const int32_t n = SelectFiles(recipe.job, &directories, &files);
    if (n < 1) {
      InfoLine(msg(23));
      continue;
    }
    std::snprintf(line, sizeof line, msg(91), static_cast<int>(n));
    InfoLine(line);
    PlanRunTally(n, SelectedBytes(SelectedFileList));
    BackupRunRecord record{main, n, &recipe.job};
    if (RecipeBackup(&record) == 1) {
      LineWithTitle(93, recipe.title);
      continue;
    }
    msgbox(main, msg(27), kBoxTitle, MB_ICONHAND);
    result = 2;
    break;
  }
  PostMessageToMain(main, UM_PROCEDUREEND);
  return result;
}

void BeginProcedureRun(Window main) {
  ResetRunTally();
  InfoOpen(main);
  SaveStatOpen(main);
  SaveStatEnableCancel(0);
  InfoClear();
  InfoLine(msg(44));
}

int EndProcedureRun() {
  InfoEnableClose(1);
  SaveStatClose();
  return QuitAfterProcedure == 1 ? 1 : 0;
}

int RunProcedure(Window main) {
  BeginProcedureRun(main);
  const int result = ProcedureWorker(main);
  EndProcedureRun();
  return result;
}
