// The CommandTable: every menu entry, toolbar button and accelerator id
// with the handler it reaches. A menu entry, its accelerator and its
// button share one handler. Every handler lives in desktop/main/, in the
// *_command_handlers file of its menu, and has this one signature.
#pragma once
#include <cstdint>
#include <vector>

class MainWindow;

using CommandHandler = void (*)(MainWindow& main, uint32_t id);

struct CommandRow {
  uint32_t id;
  CommandHandler handler;
};

const std::vector<CommandRow>& CommandTable();
// The row of the id, or null.
const CommandRow* FindCommand(uint32_t id);
// The help commands (116, 117, 118) work while a run is busy.
bool IsHelpCommand(uint32_t id);
