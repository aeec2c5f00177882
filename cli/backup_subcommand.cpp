#include <cstdio>
#include <string>

#include "backup/backup_command.h"
#include "cli/backup_options.h"
#include "cli/commands.h"
#include "inspect/index_list.h"
#include "settings/settings.h"
#include "shell/make_path.h"

int BackupSubcommand(Arguments& args, TerminalHost& host) {
  std::string indexOut;
  bool wantIndex = args.Option("index-out", &indexOut);
  std::vector<std::string> words = args.Positionals();
  if (words.size() != 2) return UsageError("backup", "SAVESET and SOURCE are needed");
  BackupJob& job = TheBackupJob;
  std::string error;
  if (!BackupJobFromArguments(args, words[0], words[1], &job, &error)) {
    return UsageError("backup", error);
  }
  if (!args.UnknownOption().empty()) return UsageError("backup", "unknown option " + args.UnknownOption());

  char indexPath[kMaxPath];
  if (wantIndex) {
    if (!WindowsPathArgument(indexOut, indexPath)) return kExitUsage;
    IndexListAutoGen = 1;
  }
  // The save set's folder is made here, as a user would make it before
  // choosing it in the dialog.
  MakePath(1, job.saveSetName);
  int result = RunBackupCommand(nullptr, job);
  if (result != 1) return kExitFailed;
  if (wantIndex && IndexListSave(indexPath) != kIndexOk) {
    fprintf(stderr, "tlbx: %s\n", TerminalHost::ForTerminal(msg(33)).c_str());
    return kExitFailed;
  }
  return host.SawLine(38) ? kExitOk : kExitFailed;
}
