#include "cli/backup_options.h"

#include <cstring>

#include "backup/backup_job_text.h"
#include "cli/arguments.h"

namespace {

struct BitOption {
  const char* name;
  uint32_t bit;
  bool set;  // true: the option sets the bit; false: it clears it
};

const BitOption kBitOptions[] = {
    {"differential", BJ_DIFFERENTIAL, true},
    {"append", BJ_APPEND, true},
    {"no-dirscan", BJ_DIRSCAN, false},
    {"include-system", BJ_NO_SYSTEM, false},
    {"include-hidden", BJ_NO_HIDDEN, false},
    {"no-readonly", BJ_NO_READONLY, true},
    {"no-compress", BJ_NO_COMPRESS, true},
    {"stop-on-open-error", BJ_IGNORE_OPEN_ERRORS, false},
    {"archives-stored", BJ_ARCHIVES_STORED, true},
    {"speed", BJ_SPEED_PRIORITY, true},
    {"no-speed", BJ_SPEED_PRIORITY, false},
    {"flush-registry", BJ_FLUSH_REGISTRY, true},
    {"no-wait-first", BJ_NO_WAIT_FIRST_MEDIUM, true},
};

const char* const kPresetNames[] = {"today",     "this-week", "this-month", "this-year",
                                    "yesterday", "last-week", "last-month", "last-year"};

// A date option as the text a date box would hold.
std::string DateBoxText(const std::string& word) {
  for (int i = 0; i < 8; ++i) {
    if (word == kPresetNames[i]) return DatePresetText(i + 1);
  }
  return AnsiFromTerminal(word);
}

}  // namespace

bool BackupJobFromArguments(Arguments& args, const std::string& saveSet, const std::string& source,
                            BackupJob* job, std::string* error) {
  memset(job, 0, sizeof *job);
  ApplyBackupJobDefaults(*job);

  char saveSetName[kMaxPath];
  char sourcePath[kMaxPath];
  if (!SaveSetArgument(saveSet, saveSetName) || !WindowsPathArgument(source, sourcePath)) {
    *error = "cannot use the given paths";
    return false;
  }
  std::string mask = "*.*";
  std::string value;
  if (args.Option("mask", &value)) mask = AnsiFromTerminal(value);
  if (CheckBackupJobFields(saveSetName, sourcePath, mask.c_str(), nullptr) != 0) {
    *error = "the save set, the source and the mask must not be empty";
    return false;
  }
  StoreBackupJobTexts(*job, saveSetName, sourcePath, mask.c_str());

  for (const BitOption& o : kBitOptions) {
    if (args.Flag(o.name)) SetFlagFromCheck(job->flags, o.bit, o.set ? 1 : 0, 0);
  }

  std::string from, to;
  bool hasFrom = args.Option("from", &from);
  bool hasTo = args.Option("to", &to);
  if (hasFrom || hasTo) {
    job->flags |= BJ_DATE_RANGE;
    StoreBackupJobDates(*job, hasFrom ? DateBoxText(from).c_str() : "",
                        hasTo ? DateBoxText(to).c_str() : "");
  }
  if (args.Bad()) {
    *error = "an option lacks its value";
    return false;
  }
  return true;
}
