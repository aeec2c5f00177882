/*
 * Builds a backup job from the save set, the source and the options of a command line. The job is
 * cleared and given its defaults, then the paths and mask are checked and stored, then the options
 * change bits in its flags, and last the date range is added. Options are consumed from args on
 * the way, so what remains there afterwards is unknown to this code. Dates are turned into the
 * text of the date box, whether they were typed as a day or as a preset.
 */
#include "cli/backup_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backup/backup_job_text.h"
#include "cli/arguments.h"
#include "cli/terminal_host.h"
#include "cli/translation.h"
#include "platform/code_page.h"

namespace {

struct BitOption {
  const char* name;
  uint32_t bit;
  bool set;  // true: the option sets the bit; false: it clears it
};

// Options are applied in the order of this table, not of the command line. Two opposites share one
// bit with different set values, which is how BackupJobFromArguments notices that both were given.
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
    {"wait-first", BJ_NO_WAIT_FIRST_MEDIUM, false},
};

// The order is fixed by DatePresetText, which numbers the presets from 1: "today" at index 0 is
// preset 1 and "last-year" at index 7 is preset 8.
const char* const kPresetNames[] = {"today",     "this-week", "this-month", "this-year",
                                    "yesterday", "last-week", "last-month", "last-year"};

// The limit of four digits keeps atoi within range.
bool AllDigits(const std::string& s) {
  return !s.empty() && s.size() <= 4 && s.find_first_not_of("0123456789") == std::string::npos;
}

// Needs exactly two slashes with digits in all three parts; leading zeros are accepted. 2024/2/29
// passes because 2024 is a leap year and 28 + 1 = 29, while 2023/2/29 fails.
bool IsRealDay(const std::string& word) {
  size_t a = word.find('/');
  size_t b = a == std::string::npos ? a : word.find('/', a + 1);
  if (b == std::string::npos || word.find('/', b + 1) != std::string::npos) return false;
  const std::string y = word.substr(0, a), m = word.substr(a + 1, b - a - 1), d = word.substr(b + 1);
  if (!AllDigits(y) || !AllDigits(m) || !AllDigits(d)) return false;
  const int year = atoi(y.c_str()), month = atoi(m.c_str()), day = atoi(d.c_str());
  if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// YYYY/M/D of a real day as one comparable number.
long DayKey(const std::string& day) {
  int y = 0, m = 0, d = 0;
  std::sscanf(day.c_str(), "%d/%d/%d", &y, &m, &d);
  // 2024/2/9 gives 20240209. Month and day must have passed IsRealDay, since a value of 100 or
  // more would run into the next part.
  return (y * 100L + m) * 100L + d;
}

}  // namespace

bool DateArgument(const std::string& word, std::string* boxText) {
  for (int i = 0; i < 8; ++i) {
    if (word == kPresetNames[i]) {
      *boxText = DatePresetText(i + 1);
      return true;
    }
  }
  if (IsRealDay(word)) {
    *boxText = word;
    return true;
  }
  // The box texts are compared in the ANSI code page. The conversion is called directly instead of
  // through TypedArgument, so no message is printed here and the caller can word its own error.
  std::string ansi;
  if (!TerminalHost::TerminalTextToAnsi(word, &ansi)) return false;
  for (int i = 1; i <= 8; ++i) {
    if (ansi == DatePresetText(i)) {
      *boxText = ansi;
      return true;
    }
  }
  return false;
}

bool BackupJobFromArguments(Arguments& args, const std::string& saveSet, const std::string& source,
                            BackupJob* job, std::string* error) {
  // The caller may pass a job that was used before, so nothing of its old content may remain.
  memset(job, 0, sizeof *job);
  ApplyBackupJobDefaults(*job);
  error->clear();

  char saveSetName[kMaxPath];
  char sourcePath[kMaxPath];
  // error stays empty here because both functions have already written their message.
  if (!SaveSetArgument(saveSet, saveSetName) || !WindowsPathArgument(source, sourcePath)) return false;
  std::string mask = "*.*";
  std::string value;
  if (args.Option("mask", &value) && !TypedArgument(value, &mask)) return false;
  // A mask names files of each directory; one with a folder part would
  // match nothing at all.
  if (mask.size() >= static_cast<size_t>(kMaxPath)) {
    *error = Tr("the mask is longer than 259 bytes");
    return false;
  }
  // The default mask has none of these characters, so value holds the typed mask whenever this
  // message is built.
  if (mask.find_first_of("\\/:") != std::string::npos) {
    *error = TrFormat("the mask %s names a folder; it takes file names only (*.txt)", value.c_str());
    return false;
  }
  if (mask.empty() || CheckBackupJobFields(saveSetName, sourcePath, mask.c_str(), nullptr) != 0) {
    *error = Tr("the save set, the source and the mask must not be empty");
    return false;
  }
  StoreBackupJobTexts(*job, saveSetName, sourcePath, mask.c_str());

  // An option and its opposite together say nothing clear.
  uint32_t setBits = 0, clearedBits = 0;
  for (const BitOption& o : kBitOptions) {
    if (!args.Flag(o.name)) continue;
    SetFlagFromCheck(job->flags, o.bit, o.set ? 1 : 0, 0);
    (o.set ? setBits : clearedBits) |= o.bit;
  }
  // With --speed and --no-speed the same bit lands in both masks. Giving one of them twice is no
  // conflict.
  if (setBits & clearedBits) {
    *error = Tr("an option was given with its opposite (--speed/--no-speed, --wait-first/--no-wait-first)");
    return false;
  }

  std::string from, to, fromText, toText;
  bool hasFrom = args.Option("from", &from);
  bool hasTo = args.Option("to", &to);
  if (hasFrom && !DateArgument(from, &fromText)) {
    *error = TrFormat("--from %s is not a date (YYYY/M/D or a preset name)", from.c_str());
    return false;
  }
  if (hasTo && !DateArgument(to, &toText)) {
    *error = TrFormat("--to %s is not a date (YYYY/M/D or a preset name)", to.c_str());
    return false;
  }
  // The order is checked when both ends are written as days; the same day at both ends is allowed.
  if (hasFrom && hasTo && IsRealDay(fromText) && IsRealDay(toText) && DayKey(fromText) > DayKey(toText)) {
    *error = TrFormat("--from %s lies after --to %s", from.c_str(), to.c_str());
    return false;
  }
  // With one end given, the other is stored as an empty text.
  if (hasFrom || hasTo) {
    job->flags |= BJ_DATE_RANGE;
    StoreBackupJobDates(*job, fromText.c_str(), toText.c_str());
  }
  return true;
}
