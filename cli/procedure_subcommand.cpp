#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/backup_options.h"
#include "cli/commands.h"
#include "procedures/procedure_commands.h"
#include "procedures/procedure_file.h"
#include "procedures/procedure_run.h"
#include "procedures/recipe.h"

namespace {

// Loads FILE.PRC into the recipe list; message on stderr on failure.
bool Load(const char* path) {
  int r = LoadProcedure(path);
  if (r == kProcedureOk) return true;
  fprintf(stderr, "tlbx: %s\n", TerminalHost::ForTerminal(msg(89)).c_str());
  return false;
}

int Save(const char* path) {
  if (SaveProcedure(path) == kProcedureOk) return kExitOk;
  fprintf(stderr, "tlbx: %s\n", TerminalHost::ForTerminal(msg(33)).c_str());
  return kExitFailed;
}

}  // namespace

int ProcedureSubcommand(Arguments& args, TerminalHost& host) {
  bool quit = args.Flag("quit");
  const std::vector<std::string>& words = args.Positionals();
  if (words.size() < 2) return UsageError("procedure", "a procedure command and FILE.PRC are needed");
  const std::string& verb = words[0];
  char path[kMaxPath];
  if (!WindowsPathArgument(words[1], path)) return kExitUsage;

  if (verb == "create" && words.size() == 2) {
    int leftover = LeftoverOptions("procedure", args);
    if (leftover >= 0) return leftover;
    FreeRecipes();
    QuitAfterProcedure = quit ? 1 : 0;
    return Save(path);
  }
  if (verb == "add" && words.size() == 5) {
    Recipe recipe = EmptyRecipe();
    std::string error;
    if (!BackupJobFromArguments(args, words[3], words[4], &recipe.job, &error)) {
      return error.empty() ? kExitUsage : UsageError("procedure", error);
    }
    int leftover = LeftoverOptions("procedure", args);
    if (leftover >= 0) return leftover;
    if (!SourceUsable(recipe.job.sourcePath, words[4])) return kExitUsage;
    if (!DriveUsable(recipe.job.saveSetName, false, host)) return kExitUsage;
    std::string title;
    if (!TypedArgument(words[2], &title)) return kExitUsage;
    // An empty title is shown as the dialog shows it (2084) and refused.
    if (StoreRecipeTitle(nullptr, recipe, title.c_str()) != 1) return kExitUsage;
    if (!Load(path)) return kExitFailed;
    AppendRecipe(recipe);
    return Save(path);
  }
  int leftover = LeftoverOptions("procedure", args);
  if (leftover >= 0) return leftover;
  if (verb == "list" && words.size() == 2) {
    if (!Load(path)) return kExitFailed;
    printf("quit after procedure: %s\n", QuitAfterProcedure ? "on" : "off");
    int n = 0;
    for (const Recipe& r : RecipeList) {
      printf("%d. %s: %s <- %s (mask %s)\n", ++n, TerminalHost::ForTerminal(r.title).c_str(),
             TerminalHost::ForTerminal(r.job.saveSetName).c_str(),
             TerminalHost::ForTerminal(r.job.sourcePath).c_str(),
             TerminalHost::ForTerminal(r.job.fileMask).c_str());
    }
    return kExitOk;
  }
  if (verb == "remove" && words.size() == 3) {
    if (!Load(path)) return kExitFailed;
    char* end = nullptr;
    long number = strtol(words[2].c_str(), &end, 10);
    if (end == words[2].c_str() || *end != '\0' || number < 1 ||
        number > static_cast<long>(RecipeList.size())) {
      return UsageError("procedure", "no recipe has the number " + words[2]);
    }
    auto it = RecipeList.begin();
    std::advance(it, number - 1);
    RecipeList.erase(it);
    return Save(path);
  }
  if (verb == "quit" && words.size() == 3 && (words[2] == "on" || words[2] == "off")) {
    if (!Load(path)) return kExitFailed;
    QuitAfterProcedure = words[2] == "on" ? 1 : 0;
    return Save(path);
  }
  return UsageError("procedure", "bad procedure command");
}

int RunSubcommand(Arguments& args, TerminalHost& host) {
  int leftover = LeftoverOptions("run", args);
  if (leftover >= 0) return leftover;
  const std::vector<std::string>& words = args.Positionals();
  if (words.size() != 1) return UsageError("run", "FILE.PRC is needed");
  char path[kMaxPath];
  if (!WindowsPathArgument(words[0], path)) return kExitUsage;
  if (!Load(path)) return kExitFailed;
  // Each recipe keeps the flags it stores, the first-medium wait included.
  host.BeginRun();
  const int result = RunProcedure(nullptr);
  host.EndRun();
  return StatusOfRun(result, 0);
}
