/*
 * Carries out the procedure commands: 104 opens the editor, and any other id goes to SaveOrLoad,
 * where 102 saves and the rest load. The file dialog leaves the chosen path in a local buffer,
 * which is then handed to the save or load routine.
 */
#include "desktop/main/procedure_command_handlers.h"

#include <string>
#include <vector>

#include "desktop/common/fileref_dialog.h"
#include "desktop/main/main_window.h"
#include "desktop/main/run_record.h"
#include "desktop/procedures/procedure_edit_dialog.h"
#include "procedures/procedure_commands.h"
#include "procedures/recipe.h"
#include "settings/settings.h"
#include "shell/current_directory.h"
#include "shell/message_ids.h"
#include "shell/ref_request.h"
#include "shell/run_services.h"

namespace {

// Save (102) or load (103) through FILEREF in the procedure directory.
void SaveOrLoad(MainWindow& main, uint32_t id) {
  const bool save = id == 102;
  // Tested before the directory is switched, so this early return has nothing to restore.
  if (save && ProcedureSavable(main.Handle()) != 1) return;
  SaveCurrentDirectory(ProcedureDirectory);
  char result[kMaxPath] = {};
  RefRequest request;
  request.mode = 0;
  request.mask = "*.*";
  request.result = result;
  request.title = msg(save ? kMsgTitleProcedureSave : kMsgTitleProcedureLoad);
  // A procedure is never saved over a volume, its recipes' sets' least of all.
  std::vector<std::string> saveSets;
  if (save) {
    for (const Recipe& r : RecipeList) saveSets.emplace_back(r.job.saveSetName);
  }
  if ((save ? FileRefForOutput(&main, request, saveSets) : FileRef(&main, request)) == kRefConfirmed) {
    if (save) {
      SaveProcedureCommand(main.Handle(), result);
    } else {
      LoadProcedureCommand(main.Handle(), result);
    }
  }
  // Reached after a confirmed and a cancelled dialog alike, so the earlier directory comes back
  // either way.
  RestoreCurrentDirectory();
}

}  // namespace

void ProcedureCommand(MainWindow& main, uint32_t id) {
  if (id == 104) {
    if (EditProcedure(&main) == IDOK) {
      // Set before the run is posted; with false, RecordRun sends no desktop notification for it.
      SetNextProcedureRun("", false);
      main.Post(UM_RUNPROCEDURE);
    }
    return;
  }
  SaveOrLoad(main, id);
}
