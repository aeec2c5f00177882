/*
 * Holds the help texts of the command line and turns a refused command line into an exit status.
 * PrintUsage writes one subcommand's text, or the general text followed by all of them; UsageError
 * puts a message in front of that on stderr and returns kExitUsage. LeftoverOptions and BadVerb
 * only choose the message and leave the rest to UsageError. Their result is the exit status,
 * except that LeftoverOptions gives -1 when it finds nothing wrong.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"

namespace {

struct Usage {
  const char* name;
  // Ends with its own newline, since fputs adds none and the general help prints the texts
  // straight after one another.
  const char* text;
};

// The order here is the order of the general help. A name must equal the word passed as
// subcommand, or the lookup in PrintUsage finds nothing. Defaults and limits are written out as
// plain words, so a change to an option has to be repeated here by hand.
const Usage kUsages[] = {
    {"backup",
     "tlbx backup SAVESET SOURCE [options]\n"
     "  Backs up the directory SOURCE into the save set SAVESET (volumes SAVESET.001, ...).\n"
     "  --mask MASK            files to take (default *.*)\n"
     "  --differential         only files whose archive bit is set\n"
     "  --append               append to an existing save set\n"
     "  --no-dirscan           leave subdirectories out\n"
     "  --include-system       also take files with the system attribute\n"
     "  --include-hidden       also take files with the hidden attribute\n"
     "  --no-readonly          leave read-only files out\n"
     "  --no-compress          store every file uncompressed\n"
     "  --stop-on-open-error   stop the run when a source file cannot be opened\n"
     "  --archives-stored      store archive and image files uncompressed\n"
     "  --speed / --no-speed   dictionary codec (speed) or LZSS (default: CompressSpeed setting)\n"
     "  --flush-registry       flush system caches before the save set is opened\n"
     "  --no-wait-first        do not wait for the first medium (the default on a drive\n"
     "                         that is not removable)\n"
     "  --wait-first           wait for the first medium on any drive\n"
     "  --from DATE --to DATE  date range: YYYY/M/D or a preset (today, this-week, this-month,\n"
     "                         this-year, yesterday, last-week, last-month, last-year)\n"
     "  --index-out FILE.IDX   save the index list built during the backup\n"
     "  --threads N            threads to compress with (1: one; 0: every core; default:\n"
     "                         the Threads setting)\n"},
    {"restore",
     "tlbx restore [SAVESET] DEST [options]\n"
     "  Restores the save set under the directory DEST.\n"
     "  --flat                 every file into DEST itself\n"
     "  --confirm-system, --confirm-hidden, --confirm-readonly, --confirm-overwrite,\n"
     "  --confirm-new          ask before restoring such a file\n"
     "  --answer-no            answer No to every confirmation without asking\n"
     "  --skip-uncreatable     skip destination files that cannot be created\n"
     "  --all-directories      recreate every directory recorded in the save set\n"
     "  --set-archive          set the archive bit on every restored file\n"
     "  --no-wait-first        do not wait for the first medium\n"
     "  --index FILE.IDX       restore only entries of this index list (its linked save set\n"
     "                         unless SAVESET is given): those matching --select PATTERN\n"
     "                         (repeatable, wildcards over stored names), else those marked\n"
     "  --threads N            threads to decode with (as for backup)\n"},
    {"view", "tlbx view SAVESET\n  Lists the contents of a save set.\n"},
    {"test", "tlbx test SAVESET [--threads N]\n  Tests every check code of a save set.\n"},
    {"index",
     "tlbx index create SAVESET FILE.IDX   build an index list from a save set and save it\n"
     "tlbx index export FILE.IDX OUT.TXT   export an index list as text\n"
     "tlbx index list FILE.IDX             one line per entry: \u2605 selected, \u25a1 not\n"},
    {"run", "tlbx run FILE.PRC [--threads N]\n  Runs every recipe of a procedure file.\n"},
    {"procedure",
     "tlbx procedure create FILE.PRC [--quit]       a new, empty procedure\n"
     "tlbx procedure add FILE.PRC TITLE SAVESET SOURCE [backup options]\n"
     "tlbx procedure list FILE.PRC\n"
     "tlbx procedure remove FILE.PRC NUMBER         recipes count from 1\n"
     "tlbx procedure quit FILE.PRC on|off           quit after the procedure (GUI)\n"},
    {"exclude",
     "tlbx exclude list\n"
     "tlbx exclude add KIND TEXT [--subtree]      KIND: save-path, compress-path, save-ext,\n"
     "                                            compress-ext\n"
     "tlbx exclude remove TEXT                    (as listed, '@' for a subtree rule)\n"
     "tlbx exclude size UPPER LOWER               compress only sizes below UPPER and above\n"
     "                                            LOWER (0: no bound)\n"},
};

}  // namespace

// A null subcommand selects the general help. Usage errors pass toStderr as true, which keeps the
// help out of output piped from stdout. A subcommand without an entry in kUsages prints nothing
// and reports nothing.
void PrintUsage(const char* subcommand, bool toStderr) {
  FILE* out = toStderr ? stderr : stdout;
  if (subcommand == nullptr) {
    fputs(
        "tlbx: the terminal front end of Tallybox\n"
        "usage: tlbx [--batch] [--yes|--no] [--quiet] COMMAND ...\n"
        "       tlbx --help | -h | --version\n"
        "  --batch   ask nothing (also without a terminal): stop questions are answered yes,\n"
        "            other questions as --yes/--no say (no by default), media requests are\n"
        "            accepted when the volume is usable in the offered folder\n"
        "  --yes, --no  the answer to every question that is not a stop question\n"
        "  --quiet   no progress line and no summary line on stderr\n"
        "Every valued option takes its value as --opt VALUE or --opt=VALUE; a word that\n"
        "begins with '-' after '--' is a name.\n"
        "commands: backup restore view test index run procedure exclude\n"
        "'tlbx COMMAND --help' tells more.\n"
        "Exit status: 0 done; 1 failed or stopped; 2 refused before the run (bad command\n"
        "line, a source, drive, date or size that is not right); 3 a test or restore found\n"
        "check-code mismatches; 4 the run ended but left something undone (a file that\n"
        "could not be opened or read, a name that cannot be stored, an entry refused or\n"
        "skipped at restore).\n\n",
        out);
    for (const Usage& u : kUsages) fputs(u.text, out);
    // The lookup below must not be reached with a null subcommand, because strcmp needs two real
    // strings.
    return;
  }
  for (const Usage& u : kUsages) {
    // Whole names in exact case: "index" finds its text, "Index" and "ind" do not.
    if (strcmp(u.name, subcommand) == 0) {
      fputs(u.text, out);
      return;
    }
  }
}

// The -1 is the same go-ahead value that TakeThreadsOption returns; anything else is the status of
// a refusal already printed.
int LeftoverOptions(const char* subcommand, const Arguments& args) {
  const std::string problem = args.Problem();
  return problem.empty() ? -1 : UsageError(subcommand, problem);
}

// Refuses in every case, so it is for a command line already known to fit no form of the
// subcommand. With the verbs create, export and list under index, the word "list" gives "wrong
// arguments for index list" and "lst" gives "unknown index command lst". subcommand must not be
// null, as it is made into a std::string.
int BadVerb(const char* subcommand, const std::vector<std::string>& words,
            std::initializer_list<const char*> verbs) {
  // Has to come first, because an empty vector has no words[0] to compare or print.
  if (words.empty()) return UsageError(subcommand, std::string("no ") + subcommand + " command given");
  for (const char* verb : verbs) {
    if (words[0] == verb) {
      return UsageError(subcommand, std::string("wrong arguments for ") + subcommand + " " + verb);
    }
  }
  return UsageError(subcommand, std::string("unknown ") + subcommand + " command " + words[0]);
}

int UsageError(const char* subcommand, const std::string& message) {
  // The message can hold words as they were typed, so it is an argument of %s and not the format;
  // a percent sign in it prints unchanged.
  fprintf(stderr, "tlbx: %s\n", message.c_str());
  PrintUsage(subcommand, true);
  return kExitUsage;
}
