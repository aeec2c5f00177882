// The texts a backup job is shown and edited through: the date preset
// names, the date fields, and the mask a dialog shows. Shared by the
// BACKUP dialog and tlbx, so both read a typed date the same way.
#pragma once
#include <cstdint>
#include <string>

#include "backup/backup_job.h"

constexpr int kDatePresetCount = 8;

// The text of preset 1..8 ("今日" ... "去年") in the ANSI code page; "" for
// any other index.
const char* DatePresetText(int index);
// 1..8 when text equals a preset text exactly, else 0.
int DatePresetIndex(const char* text);

struct DateText {
  uint16_t preset;  // 0: the explicit date below
  uint16_t year;
  uint16_t month;
  uint16_t day;
};

// One date box's text: a preset name gives its index (year, month and day
// then stay as given in *side); otherwise three decimal integers separated
// by "/" (leading blanks and signs accepted, anything after the third
// number ignored) become the date, each kept as a 16-bit value; text that
// does not hold three numbers gives 0/0/0 (no bound).
void ReadDateText(const char* text, DateText* side);

// What a date box shows for a side: the preset's text, the date as
// "%4d/%d/%d" when any of its numbers is non-zero, else "".
std::string DateFieldText(uint16_t preset, uint16_t year, uint16_t month, uint16_t day);
std::string StartDateText(const BackupJob& job);
std::string EndDateText(const BackupJob& job);

// Reads both date texts into the job (only the first 19 bytes of each
// count, as a date box holds no more); clears BJ_DATE_RANGE when both
// sides end up without a bound. Call only while BJ_DATE_RANGE is set.
void StoreBackupJobDates(BackupJob& job, const char* startText, const char* endText);

// The mask a dialog shows: the stored one, or "*.*" when it is empty.
const char* DisplayedFileMask(const BackupJob& job);
