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
      {123, Backup},
      {203, Backup},
      {121, Restore},
      {204, Restore},
      {120, View},
      {205, View},
      {119, Test},
      {206, Test},
      {124, Exit},
      {207, Exit},
      {115, Exclusions},  // save-forbidden paths
      {112, Exclusions},  // save-forbidden extensions
      {113, Exclusions},  // compress-forbidden size range
      {126, Exclusions},  // compress-forbidden paths
      {114, Exclusions},  // compress-forbidden extensions
      {748, SaveExclusions},
      {129, Environ},
      {131, LogOption},
      {130, Envdir},
      {125, CreateIndex},  // index list: create
      {108, IndexList},  // load
      {107, IndexList},  // save
      {106, IndexList},  // edit the linked name
      {105, IndexList},  // save as text
      {104, Procedure},  // procedure editor
      {103, Procedure},  // load a procedure
      {102, Procedure},  // save the procedure
      {134, SaveBackLog},
      {118, HelpIndex},
      {117, HelpOnHelp},
      {116, About},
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
