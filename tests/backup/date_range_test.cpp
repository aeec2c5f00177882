/*
 * Checks the arithmetic that turns calendar dates into ordered integer keys, numbered presets into
 * start and end dates, and a job's date settings into a range that a key passes or fails. The
 * expected dates depend on local time, so the fixture pins the process's time zone before a test
 * runs and puts the old one back afterwards. Moments are built with Local in the zone then in
 * force, and results are compared as year/month/day text or as keys.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "backup/date_range.h"

namespace {

class DateRangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = getenv("TZ");
    hadTz_ = tz != nullptr;
    // Copied into a string because the later setenv may invalidate the text getenv returned.
    oldTz_ = tz ? tz : "";
    UseZone("Asia/Tokyo");
  }
  void TearDown() override {
    // oldTz_ is empty both for an unset TZ and for one set to nothing, so hadTz_ decides which of
    // the two states comes back.
    if (hadTz_) {
      setenv("TZ", oldTz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  static void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    // Makes the C library take up the changed TZ now; not every time function is bound to reread
    // it.
    tzset();
  }
  static time_t Local(int year, int month, int day, int hour, int minute = 0) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // -1 lets mktime work out from the zone's rules whether daylight saving applies; 0 would put a
    // summer time one hour off.
    t.tm_isdst = -1;
    return mktime(&t);
  }
  static std::string Text(const CalendarDate& d) {
    return std::to_string(d.year) + "/" + std::to_string(d.month) + "/" + std::to_string(d.day);
  }
  bool hadTz_ = false;
  std::string oldTz_;
};

// 1996/5/3 gives 5952 + 124 + 2 = 6078, with 1980/1/1 as key 0. Years before 1980, such as a bare
// 96, fall below zero.
TEST_F(DateRangeTest, DayKeysCountTwelve31DayMonths) {
  EXPECT_EQ(DayKey(1980, 1, 1), 0);
  EXPECT_EQ(DayKey(1996, 5, 3), 16 * 372 + 4 * 31 + 2);
  EXPECT_EQ(DosDateKey((16 << 9) | (5 << 5) | 3), DayKey(1996, 5, 3));
  EXPECT_LT(DayKey(96, 1, 1), 0);
  // Month ends do not meet: 1996/4/31 (never a day) lies between 4/30 and 5/1.
  EXPECT_EQ(DayKey(1996, 5, 1) - DayKey(1996, 4, 30), 2);
}

// Weeks run from Sunday to Saturday: on Wednesday 2027-01-06 the current week began on 1/3, so
// preset 6 covers 2026/12/27 to 2027/1/2.
TEST_F(DateRangeTest, PresetsAsStartAndEndDates) {
  struct Case {
    time_t now;
    int preset;
    const char* start;
    const char* end;
  } cases[] = {
      // Sunday 2026-12-20.
      {Local(2026, 12, 20, 15), 1, "2026/12/20", "2026/12/20"},
      {Local(2026, 12, 20, 15), 2, "2026/12/20", "2026/12/20"},
      {Local(2026, 12, 20, 15), 3, "2026/12/1", "2026/12/20"},
      {Local(2026, 12, 20, 15), 4, "2026/1/1", "2026/12/20"},
      {Local(2026, 12, 20, 15), 5, "2026/12/19", "2026/12/19"},
      {Local(2026, 12, 20, 15), 6, "2026/12/13", "2026/12/19"},
      {Local(2026, 12, 20, 15), 7, "2026/11/1", "2026/11/30"},
      {Local(2026, 12, 20, 15), 8, "2025/1/1", "2025/12/31"},
      // Wednesday 2027-01-06, just after midnight: every step crosses a year.
      {Local(2027, 1, 6, 0, 30), 2, "2027/1/3", "2027/1/6"},
      {Local(2027, 1, 6, 0, 30), 6, "2026/12/27", "2027/1/2"},
      {Local(2027, 1, 6, 0, 30), 7, "2026/12/1", "2026/12/31"},
      {Local(2027, 1, 6, 0, 30), 8, "2026/1/1", "2026/12/31"},
      // Saturday 2024-03-02 in a leap year.
      {Local(2024, 3, 2, 23, 59), 5, "2024/3/1", "2024/3/1"},
      {Local(2024, 3, 2, 23, 59), 6, "2024/2/18", "2024/2/24"},
      {Local(2024, 3, 2, 23, 59), 7, "2024/2/1", "2024/2/29"},
      {Local(2024, 3, 2, 23, 59), 2, "2024/2/25", "2024/3/2"},
  };
  for (const Case& c : cases) {
    CalendarDate start{}, end{};
    ASSERT_TRUE(PresetStartDate(c.preset, c.now, &start));
    ASSERT_TRUE(PresetEndDate(c.preset, c.now, &end));
    EXPECT_EQ(Text(start), c.start) << c.preset << " at " << c.now;
    EXPECT_EQ(Text(end), c.end) << c.preset << " at " << c.now;
  }
  CalendarDate d{};
  // 0 and 9 lie just outside the presets 1 to 8 and are refused through the return value.
  EXPECT_FALSE(PresetStartDate(9, Local(2026, 12, 20, 15), &d));
  EXPECT_FALSE(PresetEndDate(0, Local(2026, 12, 20, 15), &d));
}

TEST_F(DateRangeTest, YesterdayRightAfterTheClocksMovedForward) {
  // New York moved to daylight saving time at 02:00 on Sunday 2026-03-08:
  // 24 hours before 00:30 on the 9th is still the 7th, yet yesterday is the 8th.
  UseZone("America/New_York");
  // Has to come after UseZone, which decides what 00:30 means. The 8th had only 23 hours, so 24
  // hours back is 23:30 on the 7th.
  time_t now = Local(2026, 3, 9, 0, 30);
  CalendarDate d{};
  ASSERT_TRUE(PresetStartDate(5, now, &d));
  EXPECT_EQ(Text(d), "2026/3/8");
  ASSERT_TRUE(PresetEndDate(6, now, &d));
  EXPECT_EQ(Text(d), "2026/3/7");
}

// The mode is 0 without bounds, 1 with a start, 2 with an end and 3 with both. Without
// BJ_DATE_RANGE presets count for nothing, and a preset start wins over the typed one: preset 1
// beats 1995/1/1.
TEST_F(DateRangeTest, ResolvedModesAndInclusiveBounds) {
  time_t now = Local(2026, 12, 20, 15);
  struct Case {
    uint32_t flags;
    uint16_t startPreset, endPreset;
    uint16_t start[3], end[3];
    int mode;
    int32_t passing[3];  // keys expected to pass
    int32_t failing[2];
  } cases[] = {
      {0, 1, 1, {}, {}, 0, {0, -5, 99999}, {}},
      {BJ_DATE_RANGE, 0, 0, {}, {}, 0, {0, -5, 99999}, {}},
      {BJ_DATE_RANGE, 0, 0, {1996, 5, 3}, {}, 1, {6078, 6079, 99999}, {6077, 0}},
      {BJ_DATE_RANGE, 0, 0, {}, {1996, 5, 3}, 2, {6078, 6077, 0}, {6079, 99999}},
      {BJ_DATE_RANGE, 0, 0, {1996, 5, 3}, {1996, 5, 4}, 3, {6078, 6079, 6078}, {6077, 6080}},
      {BJ_DATE_RANGE, 1, 0, {1995, 1, 1}, {}, 1, {DayKey(2026, 12, 20), DayKey(2027, 1, 1), 99999},
       {DayKey(2026, 12, 19), DayKey(1995, 1, 1)}},
      // 1980/1/1 has key 0 and is still an end bound.
      {BJ_DATE_RANGE, 0, 0, {}, {1980, 1, 1}, 2, {0, -1, -372}, {1, 6078}},
      // An unknown preset is no bound.
      {BJ_DATE_RANGE, 12, 0, {}, {}, 0, {0, 1, 99999}, {}},
  };
  for (const Case& c : cases) {
    BackupJob job{};
    job.flags = c.flags;
    job.startPreset = c.startPreset;
    job.endPreset = c.endPreset;
    job.startYear = c.start[0];
    job.startMonth = c.start[1];
    job.startDay = c.start[2];
    job.endYear = c.end[0];
    job.endMonth = c.end[1];
    job.endDay = c.end[2];
    DateRange r = ResolveDateRange(job, now);
    EXPECT_EQ(r.mode, c.mode) << c.start[0] << " " << c.end[0];
    for (int32_t key : c.passing) EXPECT_TRUE(DatePasses(r, key)) << key << " mode " << c.mode;
    // Mode 0 has no failing keys; its list holds zeros, and key 0 passes there.
    if (c.mode == 0) continue;
    for (int32_t key : c.failing) EXPECT_FALSE(DatePasses(r, key)) << key << " mode " << c.mode;
  }
}

}  // namespace
