/*
 * Maps command ids to handlers that share one signature, so that a chosen command can be looked up
 * with FindCommand and run without a switch. Several ids may lead to one handler: 124 and 207 both
 * close the main window. The last value of a row is false for the rows that use NotAvailable and
 * true for the others, so both change together when a command gets a handler of its own.
 */
#include "shell/ui/command_table.h"

#include "backup/exclusion_settings_file.h"
#include "settings/info_window.h"
#include "shell/about_dialog.h"
#include "shell/main_window.h"

namespace {

// The one handler that uses the id: many rows share it, and the id is all that tells them apart.
void NotAvailable(MainWindow& main, uint32_t id) { main.ShowNotAvailable(id); }
void Exit(MainWindow& main, uint32_t) { main.close(); }
void SaveExclusions(MainWindow& main, uint32_t) { SaveExclusionSettings(main.Handle()); }
void SaveBackLog(MainWindow& main, uint32_t) { InfoSaveBackLogCommand(&main); }
void HelpIndex(MainWindow& main, uint32_t) { main.OpenHelp(HelpPage::kIndex); }
void HelpOnHelp(MainWindow& main, uint32_t) { main.OpenHelp(HelpPage::kHelpOnHelp); }
void About(MainWindow& main, uint32_t) { ShowAboutBox(&main); }

}  // namespace

const std::vector<CommandRow>& CommandTable() {
  // Built at the first call and kept until the program ends, so the row pointers FindCommand
  // returns stay valid.
  static const std::vector<CommandRow> table = {
      {123, NotAvailable, false},  // backup
      {203, NotAvailable, false},
      {121, NotAvailable, false},  // restore
      {204, NotAvailable, false},
      {120, NotAvailable, false},  // view
      {205, NotAvailable, false},
      {119, NotAvailable, false},  // test
      {206, NotAvailable, false},
      {124, Exit, true},
      {207, Exit, true},
      {115, NotAvailable, false},  // save-forbidden paths
      {112, NotAvailable, false},  // save-forbidden extensions
      {113, NotAvailable, false},  // compress-forbidden size range
      {126, NotAvailable, false},  // compress-forbidden paths
      {114, NotAvailable, false},  // compress-forbidden extensions
      {748, SaveExclusions, true},
      {129, NotAvailable, false},  // ENVIRON
      {131, NotAvailable, false},  // LOGOPTION
      {130, NotAvailable, false},  // ENVDIR
      {125, NotAvailable, false},  // index list: create
      {108, NotAvailable, false},  // load
      {107, NotAvailable, false},  // save
      {106, NotAvailable, false},  // edit the linked name
      {105, NotAvailable, false},  // save as text
      {104, NotAvailable, false},  // procedure editor
      {103, NotAvailable, false},  // load a procedure
      {102, NotAvailable, false},  // save the procedure
      {134, SaveBackLog, true},
      {118, HelpIndex, true},
      {117, HelpOnHelp, true},
      {116, About, true},
  };
  return table;
}

// The first match wins, so a second row with the same id would not be reached. An id without a
// row, such as 122, gives null, which the caller has to test for.
const CommandRow* FindCommand(uint32_t id) {
  for (const CommandRow& row : CommandTable()) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// These ids repeat the About, HelpOnHelp and HelpIndex rows of the table; renumbering one there
// means changing it here.
bool IsHelpCommand(uint32_t id) { return id == 116 || id == 117 || id == 118; }
