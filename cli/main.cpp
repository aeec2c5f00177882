// tlbx: the terminal front end. It fills the same job records the dialogs
// fill and runs the same workers, on the calling thread.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "backup/exclusion_settings_file.h"
#include "cli/commands.h"
#include "cli/terminal_host.h"
#include "compression/check_code.h"
#include "platform/system.h"
#include "settings/config_file.h"
#include "shell/code_page_check.h"
#include "shell/message_table.h"

namespace {

struct Subcommand {
  const char* name;
  int (*run)(Arguments&, TerminalHost&);
};

const Subcommand kSubcommands[] = {
    {"backup", BackupSubcommand},   {"restore", RestoreSubcommand},
    {"view", ViewSubcommand},       {"test", TestSubcommand},
    {"index", IndexSubcommand},     {"run", RunSubcommand},
    {"procedure", ProcedureSubcommand}, {"exclude", ExcludeSubcommand},
};

}  // namespace

int main(int argc, char** argv) {
  setlocale(LC_ALL, "");
  TerminalOptions options;
  int i = 1;
  for (; i < argc && strncmp(argv[i], "--", 2) == 0; ++i) {
    std::string word = argv[i];
    if (word == "--help" || word == "-h") {
      PrintUsage(nullptr, false);
      return kExitOk;
    } else if (word == "--batch") {
      options.batch = true;
    } else if (word == "--yes") {
      options.answer = Answer::kYes;
    } else if (word == "--no") {
      options.answer = Answer::kNo;
    } else {
      return UsageError(nullptr, "unknown option " + word);
    }
  }
  if (i >= argc) return UsageError(nullptr, "no command given");
  const Subcommand* chosen = nullptr;
  for (const Subcommand& s : kSubcommands) {
    if (strcmp(argv[i], s.name) == 0) chosen = &s;
  }
  if (chosen == nullptr) return UsageError(nullptr, std::string("unknown command ") + argv[i]);

  Arguments args(argc, argv, i + 1);
  // The global switches may also follow the command.
  if (args.Flag("batch")) options.batch = true;
  if (args.Flag("yes")) options.answer = Answer::kYes;
  if (args.Flag("no")) options.answer = Answer::kNo;
  if (args.Flag("help")) {
    PrintUsage(chosen->name, false);
    return kExitOk;
  }

  PlatformStart();
  if (LoadMessageTable() != 0) {
    fputs("Not enough memory for string table initialization.\n", stderr);
    return kExitFailed;
  }
  std::string codePageText;
  if (!CodePageUsable(&codePageText)) fprintf(stderr, "tlbx: %s\n", codePageText.c_str());
  BuildCheckCodeTable();
  TerminalHost host(options);
  InstallRunHost(&host);
  LoadExclusionSettings(nullptr);
  LoadSettings();
  InstallInterruptHandler();
  int status = chosen->run(args, host);
  fflush(stdout);
  InstallRunHost(nullptr);
  return status;
}
