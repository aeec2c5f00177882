/*
 * Edits procedure files and runs them. Both commands work on the globals RecipeList and
 * QuitAfterProcedure: Load fills them from the file, an edit changes them in memory, and Save
 * writes them back. A change therefore belongs between Load and Save; create skips Load and starts
 * from an emptied list. RunSubcommand loads in the same way and lets RunProcedure do the work.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/backup_options.h"
#include "cli/commands.h"
#include "cli/finished_run.h"
#include "cli/translation.h"
#include "platform/drives.h"
#include "procedures/procedure_commands.h"
#include "procedures/procedure_file.h"
#include "procedures/procedure_run.h"
#include "procedures/recipe.h"
#include "settings/settings.h"
#include "shell/make_path.h"
#include "shell/message_ids.h"
#include "shell/run_outcome.h"

namespace {

// Loads FILE.PRC into the recipe list: kExitOk, or a status with a
// message naming the file on stderr (2 when there is no such file).
int Load(const char* path, const std::string& word) {
  if (!InputFileExists(path, word)) return kExitUsage;
  if (LoadProcedure(path) == kProcedureOk) return kExitOk;
  fprintf(stderr, "tlbx: %s: %s\n", word.c_str(), TerminalHost::ForTerminal(msg(kMsgProcedureLoadFailed)).c_str());
  return kExitFailed;
}

// The path is checked once without a save set and then against the save set of each recipe in the
// list. As callers change the list first, a recipe just added is checked too, and one just removed
// no longer is.
int Save(const char* path, const std::string& word) {
  if (!OutputNotAVolume(path, nullptr, word)) return kExitUsage;
  for (const Recipe& r : RecipeList) {
    if (!OutputNotAVolume(path, r.job.saveSetName, word)) return kExitUsage;
  }
  if (SaveProcedure(path) == kProcedureOk) return kExitOk;
  fprintf(stderr, "tlbx: %s: %s\n", word.c_str(), TerminalHost::ForTerminal(msg(kMsgDataWriteFailed)).c_str());
  return kExitFailed;
}

}  // namespace

int ProcedureSubcommand(Arguments& args, TerminalHost& host) {
  bool quit = args.Flag("quit");
  const std::vector<std::string>& words = args.Positionals();
  // Every verb names its file as the second word, so the path can be resolved once, before the
  // verb is looked at.
  if (words.size() < 2) return UsageError("procedure", Tr("a procedure command and FILE.PRC are needed"));
  const std::string& verb = words[0];
  char path[kMaxPath];
  if (!WindowsPathArgument(words[1], path)) return kExitUsage;
  if (!MountedIfRemovable(path)) return kExitUsage;

  if (verb == "create" && words.size() == 2) {
    int leftover = LeftoverOptions("procedure", args);
    if (leftover >= 0) return leftover;
    if (!NewFileFree(path, words[1])) return kExitUsage;
    // Emptying the list makes the new file one without recipes.
    FreeRecipes();
    QuitAfterProcedure = quit ? 1 : 0;
    return Save(path, words[1]);
  }
  if (verb == "add" && words.size() == 5) {
    Recipe recipe = EmptyRecipe();
    std::string error;
    // Taken before LeftoverOptions, like the backup options below, since that call judges whatever
    // is still there.
    const bool waitFirst = args.Flag("wait-first");
    if (!BackupJobFromArguments(args, words[3], words[4], &recipe.job, &error)) {
      // An empty error text adds no message here and just gives the usage status; otherwise the
      // text is reported as a usage error.
      return error.empty() ? kExitUsage : UsageError("procedure", error);
    }
    int leftover = LeftoverOptions("procedure", args);
    if (leftover >= 0) return leftover;
    if (waitFirst && (recipe.job.flags & BJ_NO_WAIT_FIRST_MEDIUM)) {
      return UsageError("procedure", Tr("--wait-first and --no-wait-first exclude each other"));
    }
    // Stored as `tlbx backup` decides for the same drive: a set on a drive
    // that takes no media is not waited for when the procedure runs.
    if (!waitFirst && !SaveSetOnRemovableDrive(recipe.job.saveSetName)) recipe.job.flags |= BJ_NO_WAIT_FIRST_MEDIUM;
    if (!SourceUsable(recipe.job.sourcePath, words[4])) return kExitUsage;
    if (!DriveUsable(recipe.job.saveSetName, false, host)) return kExitUsage;
    std::string title;
    if (!TypedArgument(words[2], &title)) return kExitUsage;
    // The dialog's field takes no more; a longer title would be cut.
    if (title.size() > kRecipeTitleMaxText) {
      return UsageError("procedure", TrFormat("the title is longer than %d bytes", static_cast<int>(kRecipeTitleMaxText)));
    }
    // An empty title is shown as the dialog shows it (2084) and refused.
    if (StoreRecipeTitle(nullptr, recipe, title.c_str()) != 1) return kExitUsage;
    // The file is loaded only after the arguments have passed, so a refused one leaves the recipe
    // list as it was. The new recipe is appended after loading because Load fills that same list.
    if (int loaded = Load(path, words[1]); loaded != kExitOk) return loaded;
    AppendRecipe(recipe);
    return Save(path, words[1]);
  }
  // The verbs below take no further options, so one check serves them all. create and add have
  // their own, and add makes it only after its backup options are taken.
  int leftover = LeftoverOptions("procedure", args);
  if (leftover >= 0) return leftover;
  if (verb == "list" && words.size() == 2) {
    if (int loaded = Load(path, words[1]); loaded != kExitOk) return loaded;
    printf("%s\n", QuitAfterProcedure ? Tr("quit after procedure: on") : Tr("quit after procedure: off"));
    int n = 0;
    for (const Recipe& r : RecipeList) {
      // The numbers start at 1 and are the ones that remove accepts.
      printf(Tr("%d. %s: %s <- %s (mask %s)\n"), ++n, TerminalHost::ForTerminal(r.title).c_str(),
             TerminalHost::ForTerminal(r.job.saveSetName).c_str(),
             TerminalHost::ForTerminal(r.job.sourcePath).c_str(),
             TerminalHost::ForTerminal(r.job.fileMask).c_str());
    }
    return kExitOk;
  }
  if (verb == "remove" && words.size() == 3) {
    if (int loaded = Load(path, words[1]); loaded != kExitOk) return loaded;
    char* end = nullptr;
    long number = strtol(words[2].c_str(), &end, 10);
    // The first test catches a word without digits, such as "x", and the second one with a tail,
    // such as "2x". A number too large for long comes back from strtol as LONG_MAX, which the
    // upper bound refuses.
    if (end == words[2].c_str() || *end != '\0' || number < 1 ||
        number > static_cast<long>(RecipeList.size())) {
      return UsageError("procedure", TrFormat("no recipe has the number %s", words[2].c_str()));
    }
    auto it = RecipeList.begin();
    // Number 1 is begin() itself, so number 3 moves two steps. The recipes behind the erased one
    // each move down by one number.
    std::advance(it, number - 1);
    RecipeList.erase(it);
    return Save(path, words[1]);
  }
  // A third word other than on or off is not taken as off but falls through to BadVerb.
  if (verb == "quit" && words.size() == 3 && (words[2] == "on" || words[2] == "off")) {
    if (int loaded = Load(path, words[1]); loaded != kExitOk) return loaded;
    QuitAfterProcedure = words[2] == "on" ? 1 : 0;
    return Save(path, words[1]);
  }
  return BadVerb("procedure", words, {"create", "add", "list", "remove", "quit"});
}

int RunSubcommand(Arguments& args, TerminalHost& host) {
  if (int refused = TakeThreadsOption("run", args); refused >= 0) return refused;
  std::string notify;
  if (args.Option("notify", &notify)) {
    // A negative choice marks a text that is not known. Without the option RunNotifyChoice keeps
    // the value it had.
    RunNotifyChoice = NotifyChoiceOfText(notify.c_str());
    if (RunNotifyChoice < 0) return UsageError("run", TrFormat("--notify takes always, failures or never, not %s", notify.c_str()));
  }
  int leftover = LeftoverOptions("run", args);
  if (leftover >= 0) return leftover;
  const std::vector<std::string>& words = args.Positionals();
  if (words.size() != 1) return UsageError("run", Tr("FILE.PRC is needed"));
  char path[kMaxPath];
  if (!WindowsPathArgument(words[0], path)) return kExitUsage;
  if (int loaded = Load(path, words[0]); loaded != kExitOk) return loaded;
  RunProcedurePath = OutcomePath(path);
  // Each recipe keeps the flags it stores, the first-medium wait included.
  // Each save set's folder is made as `tlbx backup` makes it, never beneath
  // a drive without its medium.
  for (const Recipe& recipe : RecipeList) {
    // A recipe without a save set name, or whose drive is not ready, is passed over here without
    // ending the command; the list still goes to RunProcedure whole.
    if (recipe.job.saveSetName[0] != '\0' && DriveReady(recipe.job.saveSetName))
      MakePath(1, recipe.job.saveSetName);
  }
  host.BeginRun();
  const int result = RunProcedure(nullptr);
  host.EndRun();
  // The procedure's result alone decides the status, as the mismatch count is given as 0.
  return StatusOfRun(result, 0);
}
