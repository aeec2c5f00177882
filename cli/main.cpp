// tlbx: the terminal front end. It fills the same job records the dialogs
// fill and runs the same workers, on the calling thread.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "backup/exclusion_settings_file.h"
#include "cli/commands.h"
#include "cli/finished_run.h"
#include "cli/terminal_host.h"
#include "cli/translation.h"
#include "compression/check_code.h"
#include "platform/drives.h"
#include "platform/system.h"
#include "settings/config_file.h"
#include "shell/code_page_check.h"
#include "shell/drive_table_check.h"
#include "shell/message_ids.h"
#include "shell/message_table.h"
#include "shell/string_resources.h"

namespace {

struct Subcommand {
  const char* name;
  int (*run)(Arguments&, TerminalHost&);
  bool json;  // takes --json
};

const Subcommand kSubcommands[] = {
    {"backup", BackupSubcommand, true},   {"restore", RestoreSubcommand, true},
    {"view", ViewSubcommand, true},       {"test", TestSubcommand, true},
    {"index", IndexSubcommand, false},    {"run", RunSubcommand, true},
    {"procedure", ProcedureSubcommand, false}, {"exclude", ExcludeSubcommand, false},
    {"compare", CompareSubcommand, true},
    {"schedule", ScheduleSubcommand, false},   {"history", HistorySubcommand, false},
};

// The switches every command takes, before or after its name.
struct GlobalSwitches {
  bool help = false;
  bool version = false;
  bool yes = false;
  bool no = false;
  TerminalOptions options;
};

void TakeGlobalSwitches(Arguments& args, GlobalSwitches* g) {
  if (args.Flag("help") | args.Flag("h")) g->help = true;
  if (args.Flag("version")) g->version = true;
  if (args.Flag("batch")) g->options.batch = true;
  if (args.Flag("quiet")) g->options.quiet = true;
  if (args.Flag("yes")) g->yes = true;
  if (args.Flag("no")) g->no = true;
}

}  // namespace

int main(int argc, char** argv) {
  // Texts the engine formats go into files; numbers never follow the
  // locale, only tlbx's own texts do.
  StartTranslation();

  // The words before the command are switches; the command is the first
  // word that is none.
  std::vector<std::string> before;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) before.emplace_back(argv[i]);
  GlobalSwitches g;
  Arguments leading(before);
  TakeGlobalSwitches(leading, &g);
  if (!leading.Problem().empty()) return UsageError(nullptr, leading.Problem());
  if (!leading.Positionals().empty()) return UsageError(nullptr, TrFormat("unexpected %s", leading.Positionals()[0].c_str()));

  if (g.version && i >= argc) {
    printf("tlbx %s\n", StringResourceUtf8(1).c_str());
    return kExitOk;
  }
  if (g.help && i >= argc) {
    PrintUsage(nullptr, false);
    return kExitOk;
  }
  if (i >= argc) return UsageError(nullptr, Tr("no command given"));
  const Subcommand* chosen = nullptr;
  for (const Subcommand& s : kSubcommands) {
    if (strcmp(argv[i], s.name) == 0) chosen = &s;
  }
  if (chosen == nullptr) return UsageError(nullptr, TrFormat("unknown command %s", argv[i]));

  Arguments args(std::vector<std::string>(argv + i + 1, argv + argc));
  TakeGlobalSwitches(args, &g);
  if (chosen->json) g.options.json = args.Flag("json");
  if (g.help) {
    PrintUsage(chosen->name, false);
    return kExitOk;
  }
  if (g.version) {
    printf("tlbx %s\n", StringResourceUtf8(1).c_str());
    return kExitOk;
  }
  if (g.yes && g.no) return UsageError(chosen->name, Tr("--yes and --no exclude each other"));
  g.options.answer = g.yes ? Answer::kYes : g.no ? Answer::kNo : Answer::kAsk;

  PlatformStart();
  if (LoadMessageTable() != 0) {
    fputs("Not enough memory for string table initialization.\n", stderr);
    return kExitFailed;
  }
  std::string codePageText;
  if (!CodePageUsable(&codePageText)) fprintf(stderr, "tlbx: %s\n", codePageText.c_str());
  // A drive table with a line it could not take is not used at all: the
  // line may have held the size cap or the removable mark of a drive.
  if (!RefusedDriveLines().empty()) {
    for (const std::string& line : RefusedDriveLines()) {
      ReportWithName(kMsgDriveLineRefused, DriveLineQuote(line));
    }
    return kExitUsage;
  }
  BuildCheckCodeTable();
  TerminalHost host(g.options);
  InstallRunHost(&host);
  LoadExclusionSettings(nullptr);
  LoadSettings();
  InstallInterruptHandler();
  int status = chosen->run(args, host);
  host.EndRun();
  // TERM or HUP ends the process as a stopped run, whatever the run said.
  if (EndSignalReceived() && status != kExitUsage) status = kExitFailed;
  FinishRun(chosen->name, status, host);
  fflush(stdout);
  InstallRunHost(nullptr);
  return status;
}
