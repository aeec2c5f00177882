/*
 * Maps command ids to handler functions through one fixed table that FindCommand searches. Several
 * ids may share a handler, which receives the id to tell them apart: 115 and 113 both reach
 * ExclusionCommand but open different dialogs.
 */
#include "desktop/main/command_table.h"

#include "desktop/main/backup_command_handlers.h"
#include "desktop/main/inspect_command_handlers.h"
#include "desktop/main/procedure_command_handlers.h"
#include "desktop/main/restore_command_handlers.h"
#include "desktop/main/settings_command_handlers.h"
#include "desktop/main/window_command_handlers.h"

const std::vector<CommandRow>& CommandTable() {
  // Built on the first call and never changed afterwards, so row pointers from FindCommand stay
  // valid.
  static const std::vector<CommandRow> table = {
      {123, BackupCommand},
      {203, BackupCommand},
      {121, RestoreCommand},
      {204, RestoreCommand},
      {120, ViewCommand},
      {205, ViewCommand},
      {119, TestCommand},
      {206, TestCommand},
      {124, ExitCommand},
      {207, ExitCommand},
      {115, ExclusionCommand},  // save-forbidden paths
      {112, ExclusionCommand},  // save-forbidden extensions
      {113, ExclusionCommand},  // compress-forbidden size range
      {126, ExclusionCommand},  // compress-forbidden paths
      {114, ExclusionCommand},  // compress-forbidden extensions
      {748, SaveExclusionsCommand},
      {129, EnvironCommand},
      {131, LogOptionCommand},
      {130, EnvdirCommand},
      {125, CreateIndexCommand},  // index list: create
      {108, IndexListCommand},  // load
      {107, IndexListCommand},  // save
      {106, IndexListCommand},  // edit the linked name
      {105, IndexListCommand},  // save as text
      {104, ProcedureCommand},  // procedure editor
      {103, ProcedureCommand},  // load a procedure
      {102, ProcedureCommand},  // save the procedure
      {134, SaveBackLogCommand},
      {118, HelpIndexCommand},
      {117, HelpOnHelpCommand},
      {116, AboutCommand},
  };
  return table;
}

const CommandRow* FindCommand(uint32_t id) {
  // The first matching row wins, so a second row with the same id would never be reached.
  for (const CommandRow& row : CommandTable()) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// Keep these ids in step with the help rows of the table; a new help command is not recognised
// until it is added here.
bool IsHelpCommand(uint32_t id) { return id == 116 || id == 117 || id == 118; }
