/*
 * Turns a job's date limits into comparable integers and tests file dates against them.
 * ResolveDateRange takes the bounds from presets or explicit dates and records which sides exist;
 * DatePasses then compares a file's key with those sides. Presets start from the local day of the
 * given time and move by whole calendar days. No state is kept between calls.
 */
#include "backup/date_range.h"

namespace {

struct tm LocalDay(time_t t) {
  struct tm local {};
  localtime_r(&t, &local);
  return local;
}

// The local calendar day `days` after (or before) the day of `day`.
struct tm ShiftDays(const struct tm& day, int days) {
  // mktime normalizes a day outside the month and fills in tm_wday, which preset 6 reads from the
  // result. Noon keeps a one-hour clock change within the same date.
  struct tm t {};
  t.tm_year = day.tm_year;
  t.tm_mon = day.tm_mon;
  t.tm_mday = day.tm_mday + days;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  mktime(&t);
  return t;
}

CalendarDate DateOf(const struct tm& t) { return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday}; }

}  // namespace

// Keys keep calendar order but have gaps after short months, so compare them and never subtract
// them to count days.
int32_t DayKey(int year, int month, int day) {
  return (year - 1980) * 372 + (month - 1) * 31 + (day - 1);
}

// Gives the same key as DayKey: 0x5821 unpacks to 44, 1, 1 and yields 16368, as does 2024/1/1.
int32_t DosDateKey(uint16_t dosDate) {
  int year = dosDate >> 9;
  int month = (dosDate >> 5) & 0x0F;
  int day = dosDate & 0x1F;
  return year * 372 + (month - 1) * 31 + (day - 1);
}

bool PresetStartDate(int preset, time_t now, CalendarDate* out) {
  struct tm today = LocalDay(now);
  switch (preset) {
    case 1: *out = DateOf(today); return true;
    case 2: *out = DateOf(ShiftDays(today, -today.tm_wday)); return true;
    case 3: *out = {today.tm_year + 1900, today.tm_mon + 1, 1}; return true;
    case 4: *out = {today.tm_year + 1900, 1, 1}; return true;
    case 5: *out = DateOf(ShiftDays(today, -1)); return true;
    // Last week, Sunday to Saturday: from Wednesday 2024/5/15, back 7 to 5/8, then back 3 to 5/5;
    // the end preset goes forward 3 to 5/11.
    case 6: {
      struct tm t = ShiftDays(today, -7);
      *out = DateOf(ShiftDays(t, -t.tm_wday));
      return true;
    }
    case 7: {
      // Day zero of this month is the last day of the previous one, so January yields December of
      // the year before.
      struct tm t = ShiftDays(today, -today.tm_mday);
      *out = {t.tm_year + 1900, t.tm_mon + 1, 1};
      return true;
    }
    case 8: *out = {today.tm_year + 1900 - 1, 1, 1}; return true;
    default: return false;
  }
}

bool PresetEndDate(int preset, time_t now, CalendarDate* out) {
  struct tm today = LocalDay(now);
  switch (preset) {
    case 1:
    case 2:
    case 3:
    case 4: *out = DateOf(today); return true;
    case 5: *out = DateOf(ShiftDays(today, -1)); return true;
    case 6: {
      struct tm t = ShiftDays(today, -7);
      *out = DateOf(ShiftDays(t, 6 - t.tm_wday));
      return true;
    }
    case 7: *out = DateOf(ShiftDays(today, -today.tm_mday)); return true;
    case 8: *out = {today.tm_year + 1900 - 1, 12, 31}; return true;
    default: return false;
  }
}

DateRange ResolveDateRange(const BackupJob& job, time_t now) {
  DateRange range{0, 0, 0};
  if ((job.flags & BJ_DATE_RANGE) == 0) return range;
  // A side's presence decides the mode, not a non-zero key: 1980/1/1 has
  // key 0 and is still a bound.
  bool hasStart = false;
  bool hasEnd = false;
  CalendarDate d{};
  if (job.startPreset != 0) {
    hasStart = PresetStartDate(job.startPreset, now, &d);
  } else if (job.startYear != 0 || job.startMonth != 0 || job.startDay != 0) {
    d = {job.startYear, job.startMonth, job.startDay};
    hasStart = true;
  }
  if (hasStart) range.startKey = DayKey(d.year, d.month, d.day);
  // An unknown preset leaves d holding the start date, so the key is set only under hasEnd.
  if (job.endPreset != 0) {
    hasEnd = PresetEndDate(job.endPreset, now, &d);
  } else if (job.endYear != 0 || job.endMonth != 0 || job.endDay != 0) {
    d = {job.endYear, job.endMonth, job.endDay};
    hasEnd = true;
  }
  if (hasEnd) range.endKey = DayKey(d.year, d.month, d.day);
  range.mode = (hasStart ? 1 : 0) | (hasEnd ? 2 : 0);
  return range;
}

bool DatePasses(const DateRange& range, int32_t fileKey) {
  switch (range.mode) {
    case 1: return range.startKey <= fileKey;
    case 2: return fileKey <= range.endKey;
    case 3: return range.startKey <= fileKey && fileKey <= range.endKey;
    default: return true;
  }
}
