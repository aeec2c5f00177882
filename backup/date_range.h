// A job's date bounds turned into day keys, and the test a file's date must
// pass. Day keys count twelve 31-day months a year from 1980.
#pragma once
#include <cstdint>
#include <ctime>

#include "backup/backup_job.h"

struct CalendarDate {
  int year;
  int month;  // 1-12
  int day;    // 1-31
};

// (year - 1980) * 372 + (month - 1) * 31 + (day - 1).
int32_t DayKey(int year, int month, int day);
// The key of a DOS date (year field already counts from 1980).
int32_t DosDateKey(uint16_t dosDate);

// A preset (1..8) as a start or end date, for the local date at now. Day
// steps are taken on the calendar, so a change of daylight saving time
// never moves a result by a day. False for an unknown preset.
bool PresetStartDate(int preset, time_t now, CalendarDate* out);
bool PresetEndDate(int preset, time_t now, CalendarDate* out);

// mode 0: every file passes; 1: start bound only; 2: end bound only;
// 3: both (both ends included).
struct DateRange {
  int mode;
  int32_t startKey;
  int32_t endKey;
};

// Resolves the job's bounds at now (presets win over the explicit date of
// their side; an explicit date of 0/0/0, or an unknown preset, is no bound).
DateRange ResolveDateRange(const BackupJob& job, time_t now);
bool DatePasses(const DateRange& range, int32_t fileKey);
