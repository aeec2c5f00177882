/*
 * Checks conversions between Unix seconds, file times, calendar fields, DOS date and time words
 * and local time. Expected moments are built by a small UTC helper, passed through a conversion
 * and compared field by field, with special attention to both ends of each range. Tests that
 * depend on the zone set TZ themselves and the fixture puts it back. The last test replaces the
 * clock with a fixed moment and then lets it run again.
 */
#include "platform/file_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "tests/platform/platform_fixture.h"

namespace {

// Seconds since 1970 of a UTC civil time.
int64_t Utc(int y, int mo, int d, int h, int mi, int s) {
  struct tm t = {};
  // struct tm counts years from 1900 and months from 0, hence the two subtractions.
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  // timegm reads the fields as UTC whatever TZ says, so the helper gives the same result inside
  // the zone tests.
  return timegm(&t);
}

TEST(FileTimeTest, EpochAndRoundTrip) {
  // File times count 100 ns steps from 1601. Up to 1970 there are 134774 days, or 11644473600
  // seconds, times 10000000.
  EXPECT_EQ(FileTimeFromUnix(0, 0), 116444736000000000ull);
  int64_t s, ns;
  FileTimeToUnix(FileTimeFromUnix(1700000000, 987654300), &s, &ns);
  EXPECT_EQ(s, 1700000000);
  EXPECT_EQ(ns, 987654300);
  SystemTime st;
  ASSERT_TRUE(FileTimeToSystemTime(0, &st));
  EXPECT_EQ(st.year, 1601);
  EXPECT_EQ(st.month, 1);
  EXPECT_EQ(st.day, 1);
  EXPECT_EQ(st.dayOfWeek, 1);  // a Monday
  ASSERT_TRUE(FileTimeToSystemTime(FileTimeFromUnix(Utc(2024, 2, 29, 13, 45, 31), 250000000), &st));
  EXPECT_EQ(st.year, 2024);
  EXPECT_EQ(st.month, 2);
  EXPECT_EQ(st.day, 29);
  // Days of the week start with Sunday as 0, so 4 is a Thursday.
  EXPECT_EQ(st.dayOfWeek, 4);
  EXPECT_EQ(st.hour, 13);
  EXPECT_EQ(st.minute, 45);
  EXPECT_EQ(st.second, 31);
  EXPECT_EQ(st.milliseconds, 250);
}

TEST(FileTimeTest, DosDateAndTimeAreClamped) {
  // A date word holds the years since 1980, the month and the day; a time word holds the hour, the
  // minute and half the seconds, so 31 seconds become 15. 0x0021 is 1 January 1980, the lowest
  // date. Seven bits of year end at 127, which is 2107. Moments outside are moved to the nearer
  // end.
  struct Case {
    int64_t seconds;
    uint16_t date;
    uint16_t time;
  } cases[] = {
      {Utc(2024, 2, 29, 13, 45, 31), (44 << 9) | (2 << 5) | 29, (13 << 11) | (45 << 5) | 15},
      {Utc(1980, 1, 1, 0, 0, 0), 0x0021, 0},
      {Utc(1979, 12, 31, 23, 59, 59), 0x0021, 0},
      {Utc(1970, 1, 1, 0, 0, 0), 0x0021, 0},
      {Utc(2107, 12, 31, 23, 59, 59), (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
      {Utc(2108, 1, 1, 0, 0, 0), (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
      {Utc(2500, 6, 1, 0, 0, 0), (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
  };
  for (const Case& c : cases) {
    uint16_t date = 0, time = 0;
    ASSERT_TRUE(FileTimeToDosDateTime(FileTimeFromUnix(c.seconds, 0), &date, &time));
    EXPECT_EQ(date, c.date) << c.seconds;
    EXPECT_EQ(time, c.time) << c.seconds;
  }
  uint16_t date = 0, time = 0;
  ASSERT_TRUE(FileTimeToDosDateTime(0, &date, &time));
  EXPECT_EQ(date, 0x0021);
}

class LocalTimeTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    const char* tz = getenv("TZ");
    saved_ = tz ? tz : "";
    // An unset TZ and an empty one mean different things, so the difference is remembered for
    // TearDown.
    hadTz_ = tz != nullptr;
    // In this notation the sign is turned round: JST-9 lies nine hours ahead of UTC.
    setenv("TZ", "JST-9", 1);
    tzset();
  }
  void TearDown() override {
    if (hadTz_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    // The C library keeps the zone it last read, so a change to TZ is followed by tzset.
    tzset();
    PlatformFixture::TearDown();
  }
  std::string saved_;
  bool hadTz_ = false;
};

TEST_F(LocalTimeTest, LocalTimeComesFromTheZone) {
  // 2024-05-01 23:30 UTC is 08:30 the next day in Japan.
  FileTime utc = FileTimeFromUnix(Utc(2024, 5, 1, 23, 30, 0), 0);
  FileTime local = 0;
  ASSERT_TRUE(FileTimeToLocalFileTime(utc, &local));
  EXPECT_EQ(local - utc, 9ull * 3600 * 10000000);
  SystemTime st;
  FileTimeToSystemTime(local, &st);
  EXPECT_EQ(st.day, 2);
  EXPECT_EQ(st.hour, 8);
}

TEST_F(LocalTimeTest, TimesOutsideTheRangeAreShownAtItsNearerEnd) {
  struct Case {
    const char* zone;
    FileTime utc;
    uint16_t year, month, day, hour;
  } cases[] = {
      {"JST-9", 0x7FFFFFFFFFFFFFFFull, 30827, 12, 31, 23},
      {"JST-9", 0xFFFFFFFFFFFFFFFFull, 30827, 12, 31, 23},
      {"UTC0", 0x7FFFFFFFFFFFFFFFull, 30827, 12, 31, 23},
      {"JST-9", 0x7FFF35F4F06C7FFFull - 3600ull * 10000000, 30827, 12, 31, 23},
      {"EST5", 0, 1601, 1, 1, 0},
      {"EST5", 3600ull * 10000000, 1601, 1, 1, 0},
      {"JST-9", 0, 1601, 1, 1, 9},
  };
  // With EST5 a time of 0 or one hour would fall before the start of 1601, so it stays at hour 0.
  // JST-9 moves 0 forward to hour 9, which is within the range and left alone.
  for (const Case& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    FileTime local = 1;
    ASSERT_TRUE(FileTimeToLocalFileTime(c.utc, &local)) << c.zone << " " << c.utc;
    SystemTime st{};
    ASSERT_TRUE(FileTimeToSystemTime(local, &st));
    EXPECT_EQ(st.year, c.year) << c.zone << " " << c.utc;
    EXPECT_EQ(st.month, c.month) << c.utc;
    EXPECT_EQ(st.day, c.day) << c.utc;
    EXPECT_EQ(st.hour, c.hour) << c.utc;
  }
  SystemTime st{};
  // The conversion to calendar fields holds to the same upper end by itself, without going through
  // local time.
  ASSERT_TRUE(FileTimeToSystemTime(0xFFFFFFFFFFFFFFFFull, &st));
  EXPECT_EQ(st.year, 30827);
  EXPECT_EQ(st.second, 59);
}

TEST_F(LocalTimeTest, TheClockCanBeSet) {
  SetClockForTesting(Utc(2023, 12, 31, 20, 0, 0));
  EXPECT_EQ(ClockNow(), Utc(2023, 12, 31, 20, 0, 0));
  SystemTime st;
  GetLocalTime(&st);
  // 20:00 UTC on 31 December plus nine hours is 05:00 on 1 January, so the hour, day, month and
  // year all carry over.
  EXPECT_EQ(st.year, 2024);
  EXPECT_EQ(st.month, 1);
  EXPECT_EQ(st.day, 1);
  EXPECT_EQ(st.hour, 5);
  EXPECT_EQ(CurrentFileTime(), FileTimeFromUnix(Utc(2023, 12, 31, 20, 0, 0), 0));
  // Zero gives the real clock back, which the next line confirms, allowing two seconds between the
  // two readings.
  SetClockForTesting(0);
  EXPECT_LE(std::llabs(static_cast<long long>(ClockNow() - time(nullptr))), 2);
}

}  // namespace
