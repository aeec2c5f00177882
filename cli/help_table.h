// What tlbx's help says: the commands, their options and the exit
// statuses, in one table that both the help (tlbx --help, tlbx COMMAND
// --help) and the man page tlbx(1) are made from. Texts are English and
// marked for the catalogue; Tr() gives them in the user's language.
#pragma once
#include <cstddef>
#include <span>

struct HelpItem {
  const char* words;  // as typed: "--mask MASK"; upper-case words stand for values
  const char* text;   // one sentence or phrase, no line breaks
};

struct HelpCommand {
  const char* name;                   // "backup"
  const char* synopsis;               // after "tlbx ": "backup SAVESET SOURCE [options]"
  const char* summary;                // what the command does
  std::span<const HelpItem> items;    // its options, or its verbs for index/procedure/exclude
};

struct HelpStatus {
  int status;
  const char* text;
};

// The options every command takes, before or after its name.
std::span<const HelpItem> GlobalHelpItems();
std::span<const HelpCommand> HelpCommands();
std::span<const HelpStatus> HelpStatuses();
// The command of that name, or null.
const HelpCommand* FindHelpCommand(const char* name);
// "tlbx: the terminal front end of Tallybox", the usage lines' notes.
const char* HelpTitle();
const char* HelpValuedOptionsNote();
