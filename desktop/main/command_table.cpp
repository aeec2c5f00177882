#include "desktop/main/command_table.h"

#include "backup/exclusion_settings_file.h"
#include "desktop/backup/exclusion_rules_dialog.h"
#include "desktop/common/about_dialog.h"
#include "desktop/common/info_window.h"
#include "desktop/main/backup_command_handler.h"
#include "desktop/main/inspect_command_handlers.h"
#include "desktop/main/main_window.h"
#include "desktop/main/restore_command_handler.h"
#include "desktop/procedures/procedure_edit_dialog.h"
#include "desktop/settings/envdir_dialog.h"
#include "desktop/settings/environ_dialog.h"
#include "desktop/settings/logoption_dialog.h"

namespace {

void NotAvailable(MainWindow& main, uint32_t id) { main.ShowNotAvailable(id); }
void Exit(MainWindow& main, uint32_t) { main.close(); }
void Restore(MainWindow& main, uint32_t) { RestoreCommand(main); }
void View(MainWindow& main, uint32_t) { ViewCommand(main); }
void Test(MainWindow& main, uint32_t) { TestCommand(main); }
void CreateIndex(MainWindow& main, uint32_t) { CreateIndexCommand(main); }
void IndexList(MainWindow& main, uint32_t id) { IndexListCommand(main, id); }
void Environ(MainWindow& main, uint32_t) { EnvironDialog(&main); }
void LogOption(MainWindow& main, uint32_t) { LogOptionDialog(&main); }
void Envdir(MainWindow& main, uint32_t) { EnvdirDialog(&main); }
void Backup(MainWindow& main, uint32_t) { BackupCommand(main); }
void Exclusions(MainWindow& main, uint32_t id) { ExclusionCommand(&main, id); }
void Procedure(MainWindow& main, uint32_t id) {
  if (ProcedureCommand(&main, id) == 1) main.Post(UM_RUNPROCEDURE);
}
void SaveExclusions(MainWindow& main, uint32_t) { SaveExclusionSettings(main.Handle()); }
void SaveBackLog(MainWindow& main, uint32_t) { InfoSaveBackLogCommand(&main); }
void HelpIndex(MainWindow& main, uint32_t) { main.OpenHelp(HelpPage::kIndex); }
void HelpOnHelp(MainWindow& main, uint32_t) { main.OpenHelp(HelpPage::kHelpOnHelp); }
void About(MainWindow& main, uint32_t) { ShowAboutBox(&main); }

}  // namespace

const std::vector<CommandRow>& CommandTable() {
  static const std::vector<CommandRow> table = {
      {123, Backup, true},
      {203, Backup, true},
      {121, Restore, true},
      {204, Restore, true},
      {120, View, true},
      {205, View, true},
      {119, Test, true},
      {206, Test, true},
      {124, Exit, true},
      {207, Exit, true},
      {115, Exclusions, true},  // save-forbidden paths
      {112, Exclusions, true},  // save-forbidden extensions
      {113, Exclusions, true},  // compress-forbidden size range
      {126, Exclusions, true},  // compress-forbidden paths
      {114, Exclusions, true},  // compress-forbidden extensions
      {748, SaveExclusions, true},
      {129, Environ, true},
      {131, LogOption, true},
      {130, Envdir, true},
      {125, CreateIndex, true},  // index list: create
      {108, IndexList, true},  // load
      {107, IndexList, true},  // save
      {106, IndexList, true},  // edit the linked name
      {105, IndexList, true},  // save as text
      {104, Procedure, true},  // procedure editor
      {103, Procedure, true},  // load a procedure
      {102, Procedure, true},  // save the procedure
      {134, SaveBackLog, true},
      {118, HelpIndex, true},
      {117, HelpOnHelp, true},
      {116, About, true},
  };
  return table;
}

const CommandRow* FindCommand(uint32_t id) {
  for (const CommandRow& row : CommandTable()) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

bool IsHelpCommand(uint32_t id) { return id == 116 || id == 117 || id == 118; }
