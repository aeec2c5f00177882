/*
 * Holds the help as constant tables, with small accessors that hand out views of them. Each
 * command row points to its own array of items, so one lookup gives the synopsis, the summary and
 * the options together. The sentences are only marked for translation here and stay English until
 * the caller passes them to Tr(), while the words to be typed are left unmarked because they are
 * the same in every language. Nothing is allocated, and the returned spans and pointers stay valid
 * while the program runs.
 */
#include "cli/help_table.h"

#include <cstring>

#include "cli/translation.h"

namespace {

// Options that belong to no single command. Two spellings with the same explanation share a row,
// as --yes and --no do, so the words field is text to show and not a key to search by.
const HelpItem kGlobal[] = {
    {"--batch",
     TrNoop("ask nothing (also without a terminal): stop questions are answered yes, other questions as "
            "--yes/--no say (no by default), and a request for the next medium is accepted when the volume "
            "is usable in the offered folder, else cancelled")},
    {"--yes, --no", TrNoop("the answer to every question that is not a stop question")},
    {"--quiet", TrNoop("no progress line and no summary line on standard error")},
    {"--json",
     TrNoop("after backup, restore, view, test, run or compare: one JSON object per line on standard output "
            "instead of the lines: an entry object per file, a line object with its message id for every other "
            "line, and a last summary object with the exit status")},
    {"--help, -h", TrNoop("the usage; after a command, that command's usage")},
    {"--version", TrNoop("the version of tlbx")},
};

// The text names the default wherever leaving an option out has an effect the user could not
// guess, so a changed default has to be changed here as well.
const HelpItem kBackup[] = {
    {"--mask MASK", TrNoop("files to take (default *.*)")},
    {"--differential", TrNoop("only files whose archive bit is set")},
    {"--append", TrNoop("append to an existing save set")},
    {"--no-dirscan", TrNoop("leave subdirectories out")},
    {"--include-system", TrNoop("also take files with the system attribute")},
    {"--include-hidden", TrNoop("also take files with the hidden attribute")},
    {"--no-readonly", TrNoop("leave read-only files out")},
    {"--no-compress", TrNoop("store every file uncompressed")},
    {"--stop-on-open-error", TrNoop("stop the run when a source file cannot be opened")},
    {"--archives-stored", TrNoop("store archive and image files uncompressed")},
    {"--speed, --no-speed",
     TrNoop("the dictionary codec (speed) or LZSS (default: the CompressSpeed setting)")},
    {"--flush-registry", TrNoop("flush system caches before the save set is opened")},
    {"--no-wait-first",
     TrNoop("do not wait for the first medium (the default on a drive that is not removable)")},
    {"--wait-first", TrNoop("wait for the first medium on any drive")},
    {"--from DATE, --to DATE",
     TrNoop("the date range: YYYY/M/D or a preset (today, this-week, this-month, this-year, yesterday, "
            "last-week, last-month, last-year)")},
    {"--index-out FILE.IDX", TrNoop("save the index list built during the backup")},
    {"--threads N",
     TrNoop("threads to compress with (1: one; 0: every core; default: the Threads setting)")},
};

// The confirm options share one row because they differ only in the kind of file they ask about.
// In the --select text the doubled backslash is a C++ escape and prints as one.
const HelpItem kRestore[] = {
    {"--flat", TrNoop("every file into DEST itself")},
    {"--confirm-system, --confirm-hidden, --confirm-readonly, --confirm-overwrite, --confirm-new",
     TrNoop("ask before restoring such a file")},
    {"--answer-no", TrNoop("answer no to every confirmation without asking")},
    {"--skip-uncreatable", TrNoop("skip destination files that cannot be created")},
    {"--all-directories", TrNoop("recreate every directory recorded in the save set")},
    {"--set-archive", TrNoop("set the archive bit on every restored file")},
    {"--no-wait-first", TrNoop("do not wait for the first medium")},
    {"--index FILE.IDX",
     TrNoop("restore only entries of this index list (its linked save set unless SAVESET is given): "
            "those matching --select, else those marked")},
    {"--select PATTERN",
     TrNoop("with --index: entries whose stored names match (repeatable; wildcards; a / means \\)")},
    {"--threads N", TrNoop("threads to decode with (as for backup)")},
};

// The value's meaning is explained once, under backup; the other --threads rows refer there, so
// that row must keep the full explanation.
const HelpItem kTest[] = {
    {"--threads N", TrNoop("threads to decode with (as for backup)")},
};

// These rows match what CompareSubcommand takes: the two flags and the threads option. An option
// it does not take would be refused there as left over, even if it were listed here.
const HelpItem kCompare[] = {
    {"--extra", TrNoop("also name the files below DIR that the save set does not hold")},
    {"--no-wait-first", TrNoop("do not wait for the first medium")},
    {"--threads N", TrNoop("threads to decode and compare with (as for backup)")},
};

// For commands with verbs the words hold the whole form to type, command name included, instead of
// an option.
const HelpItem kIndex[] = {
    {"index create SAVESET FILE.IDX", TrNoop("build an index list from a save set and save it")},
    {"index export FILE.IDX OUT.TXT", TrNoop("export an index list as text")},
    {"index list FILE.IDX", TrNoop("one line per entry: \u2605 selected, \u25a1 not")},
};

// The notify text mirrors FinishRun: a choice on the command line goes first, and without one the
// Notify setting decides.
const HelpItem kRun[] = {
    {"--threads N", TrNoop("threads to compress and decode with (as for backup)")},
    {"--notify always|failures|never",
     TrNoop("when the desktop is told how the run ended (default: Notify= in [Generic] of TLBX32.INI, else "
            "failures: every run that did not end well)")},
};

// The add row refers to the options of backup instead of repeating them, so an option added to
// kBackup is covered here without a change.
const HelpItem kProcedure[] = {
    {"procedure create FILE.PRC [--quit]", TrNoop("a new, empty procedure")},
    {"procedure add FILE.PRC TITLE SAVESET SOURCE [backup options]",
     TrNoop("add a backup recipe; it takes the options of backup")},
    {"procedure list FILE.PRC", TrNoop("the recipes, numbered")},
    {"procedure remove FILE.PRC NUMBER", TrNoop("remove a recipe (they count from 1)")},
    {"procedure quit FILE.PRC on|off", TrNoop("whether the desktop application quits after the procedure")},
};

// Verbs and an option stand in the same list; --unit-dir has no verb in front of it.
const HelpItem kSchedule[] = {
    {"schedule add FILE.PRC WHEN",
     TrNoop("run the procedure from a systemd timer at WHEN, a systemd calendar time (daily, 'Mon *-*-* 03:00'); "
            "without a systemd instance, print the crontab line that does the same (WHEN: hourly, daily, weekly, "
            "HH:MM or DOW HH:MM)")},
    {"schedule list", TrNoop("each schedule with its next run and its procedure's last run and exit status")},
    {"schedule remove FILE.PRC", TrNoop("take the schedule away (the unit's name may stand for FILE.PRC)")},
    {"--unit-dir DIR",
     TrNoop("the units' folder instead of ~/.config/systemd/user (/etc/systemd/system as root); systemd is then "
            "not told")},
};

const HelpItem kHistory[] = {
    {"--last N", TrNoop("only the last N runs")},
};

// The KIND words must stay the same as the names in kKinds of the exclude command, which compares
// them exactly. UPPER comes before LOWER, the order in which that command passes them on: "exclude
// size 5000 100" asks for compression of sizes above 100 and below 5000.
const HelpItem kExclude[] = {
    {"exclude list", TrNoop("the exclusion rules and the size window")},
    {"exclude add KIND TEXT [--subtree]",
     TrNoop("a rule; KIND: save-path, compress-path, save-ext, compress-ext")},
    {"exclude remove TEXT", TrNoop("a rule, as listed ('@' for a subtree rule)")},
    {"exclude size UPPER LOWER",
     TrNoop("compress only sizes below UPPER and above LOWER (0: no bound)")},
};

// The item arrays must be defined above this table, since each row makes a span of one. A command
// without options, such as view, gets an empty span. The name is the lookup key, while the
// synopsis repeats it for display, so renaming a command means changing both.
const HelpCommand kCommands[] = {
    {"backup", "backup SAVESET SOURCE [options]",
     TrNoop("Backs up the directory SOURCE into the save set SAVESET (volumes SAVESET.001, ...)."), kBackup},
    {"restore", "restore [SAVESET] DEST [options]",
     TrNoop("Restores the save set under the directory DEST; each file gets its full stored path below DEST."),
     kRestore},
    {"view", "view SAVESET", TrNoop("Lists the contents of a save set."), {}},
    {"test", "test SAVESET [--threads N]", TrNoop("Tests every check code of a save set."), kTest},
    {"compare", "compare SAVESET DIR [--extra] [options]",
     TrNoop("Compares the save set with the files a restore into DIR would write: size, last-write time, the "
            "read-only, hidden and system attributes and the content; restores nothing. Status 0 when all are "
            "the same, 3 when a file differs, is missing or a check code fails, 1 when the set cannot be read "
            "to its end."),
     kCompare},
    {"index", "index create|export|list ...", TrNoop("Index lists: the entries of a save set, to restore some."),
     kIndex},
    {"run", "run FILE.PRC [--threads N] [--notify WHEN]", TrNoop("Runs every recipe of a procedure file."), kRun},
    {"procedure", "procedure create|add|list|remove|quit FILE.PRC ...",
     TrNoop("Makes and changes procedure files."), kProcedure},
    {"schedule", "schedule add|list|remove ...", TrNoop("Runs procedures unattended at set times."), kSchedule},
    {"history", "history [--last N]",
     TrNoop("The runs of both front ends, oldest first, as the run history in the settings folder keeps them "
            "(the last 1,000)."),
     kHistory},
    {"exclude", "exclude list|add|remove|size ...",
     TrNoop("The exclusion rules and the window of file sizes that are compressed."), kExclude},
};

// The numbers are those of the kExit constants in cli/commands.h, written out here, so the two
// must be changed together. Compare uses status 3 for differences as well, which its own summary
// in kCommands explains.
const HelpStatus kStatuses[] = {
    {0, TrNoop("done, all of it")},
    {1, TrNoop("failed or stopped")},
    {2, TrNoop("refused before the run: a bad command line, source, drive, date, size or drive-table line")},
    {3, TrNoop("a test or restore ended normally but found check-code mismatches")},
    {4,
     TrNoop("the run ended normally but left something undone: a file that could not be opened or read, a "
            "name that cannot be stored, an entry refused or skipped at restore, a backup whose selection "
            "held no file")},
};

}  // namespace

// The spans refer to the tables themselves and copy nothing, so a row added to a table is seen by
// the callers without further change.
std::span<const HelpItem> GlobalHelpItems() { return kGlobal; }
std::span<const HelpCommand> HelpCommands() { return kCommands; }
std::span<const HelpStatus> HelpStatuses() { return kStatuses; }

// The match is exact, including case: "backup" is found, "Backup" gives null. The name must not be
// null, because strcmp reads it; the result points into the table and is not to be freed.
const HelpCommand* FindHelpCommand(const char* name) {
  for (const HelpCommand& c : kCommands) {
    if (strcmp(c.name, name) == 0) return &c;
  }
  return nullptr;
}

// Returned in English like the table texts, so the caller has to translate it before showing it.
const char* HelpTitle() { return TrNoop("the terminal front end of Tallybox, a backup tool"); }

const char* HelpValuedOptionsNote() {
  return TrNoop("Every option that takes a value takes it as --opt VALUE or --opt=VALUE; a word that begins "
                "with '-' after '--' is a name.");
}
