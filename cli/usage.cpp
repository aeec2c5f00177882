/*
 * Builds the help texts from the help table, translated and wrapped to kWidth columns, and prints
 * them whole to stdout or stderr. General usage ends with the block of each command, the same
 * block CommandUsage gives for one command alone. LeftoverOptions and BadVerb turn bad command
 * lines into messages and pass them to UsageError, whose result is the exit status.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/help_table.h"
#include "cli/help_text.h"
#include "cli/translation.h"

namespace {

constexpr int kWidth = 79;
constexpr int kTextColumn = 24;

// An option or verb and its text: the text beside the words when they
// leave room, else on the lines below them.
void PrintItem(std::string* out, const HelpItem& item) {
  const std::string words = "  " + std::string(item.words);
  const std::string indent(kTextColumn, ' ');
  const std::vector<std::string> lines = WrapText(Tr(item.text), kWidth - kTextColumn);
  size_t first = 0;
  // The words with their two leading spaces may take 22 columns at most, which leaves two blanks
  // before the text: a 20-character item shares its line, a 21-character one does not.
  if (static_cast<int>(words.size()) < kTextColumn - 1 && !lines.empty()) {
    *out += words + std::string(kTextColumn - words.size(), ' ') + lines[0] + "\n";
    first = 1;
  } else {
    for (const std::string& line : WrapText(item.words, kWidth - 2)) *out += "  " + line + "\n";
  }
  for (size_t i = first; i < lines.size(); ++i) *out += indent + lines[i] + "\n";
}

void PrintParagraph(std::string* out, const char* text, int indent) {
  for (const std::string& line : WrapText(text, kWidth - indent)) *out += std::string(indent, ' ') + line + "\n";
}

std::string CommandUsage(const HelpCommand& c) {
  std::string out = "tlbx " + std::string(c.synopsis) + "\n";
  PrintParagraph(&out, Tr(c.summary), 2);
  for (const HelpItem& item : c.items) PrintItem(&out, item);
  return out;
}

std::string GeneralUsage() {
  std::string out = "tlbx: " + std::string(Tr(HelpTitle())) + "\n";
  // The synopsis goes in as an argument, so the catalogue text holds only "usage: %s".
  out += TrFormat("usage: %s\n", "tlbx [--batch] [--yes|--no] [--quiet] COMMAND ...");
  out += "       tlbx --help | -h | --version\n";
  for (const HelpItem& item : GlobalHelpItems()) PrintItem(&out, item);
  PrintParagraph(&out, Tr(HelpValuedOptionsNote()), 0);
  std::string names;
  for (const HelpCommand& c : HelpCommands()) names += std::string(" ") + c.name;
  out += TrFormat("commands:%s\n", names.c_str());
  out += Tr("'tlbx COMMAND --help' tells more.");
  out += "\n";
  out += Tr("Exit status:");
  out += "\n";
  for (const HelpStatus& s : HelpStatuses()) {
    // Six columns are two spaces, a one-digit status and three spaces; continuation lines are
    // indented by the same six.
    const std::vector<std::string> lines = WrapText(Tr(s.text), kWidth - 6);
    for (size_t i = 0; i < lines.size(); ++i) {
      out += (i == 0 ? "  " + std::to_string(s.status) + "   " : std::string(6, ' ')) + lines[i] + "\n";
    }
  }
  out += "\n";
  for (const HelpCommand& c : HelpCommands()) out += CommandUsage(c);
  return out;
}

}  // namespace

void PrintUsage(const char* subcommand, bool toStderr) {
  FILE* out = toStderr ? stderr : stdout;
  if (subcommand == nullptr) {
    fputs(GeneralUsage().c_str(), out);
    return;
  }
  // A name without a help entry prints nothing, so UsageError then shows its message alone.
  if (const HelpCommand* c = FindHelpCommand(subcommand)) fputs(CommandUsage(*c).c_str(), out);
}

// Returns -1 when args reports no problem, else the exit status from UsageError.
int LeftoverOptions(const char* subcommand, const Arguments& args) {
  const std::string problem = args.Problem();
  return problem.empty() ? -1 : UsageError(subcommand, problem);
}

int BadVerb(const char* subcommand, const std::vector<std::string>& words,
            std::initializer_list<const char*> verbs) {
  if (words.empty()) return UsageError(subcommand, TrFormat("no %s command given", subcommand));
  for (const char* verb : verbs) {
    // A first word found in verbs is itself valid, so the fault is put on its arguments.
    if (words[0] == verb) {
      return UsageError(subcommand, TrFormat("wrong arguments for %s %s", subcommand, verb));
    }
  }
  return UsageError(subcommand, TrFormat("unknown %s command %s", subcommand, words[0].c_str()));
}

// A null subcommand brings the general usage after the message.
int UsageError(const char* subcommand, const std::string& message) {
  fprintf(stderr, "tlbx: %s\n", message.c_str());
  PrintUsage(subcommand, true);
  return kExitUsage;
}
