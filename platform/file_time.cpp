/*
 * Converts between Unix seconds, 100 ns ticks since 1601, split calendar fields and packed DOS
 * words, and supplies the current time. Ticks go through Unix seconds to reach the calendar code,
 * which knows no time zones: local time is made by adding the offset beforehand. An atomic test
 * clock, when not 0, replaces the system clock for all three functions that tell the current time.
 */
#include "platform/file_time.h"

#include <atomic>
#include <chrono>

namespace {

constexpr int64_t kUnixEpochSeconds = 11644473600;  // 1601-01-01 to 1970-01-01
constexpr int64_t kTicksPerSecond = 10000000;
// 30827-12-31 23:59:59.9999999, the last instant a SystemTime holds.
constexpr FileTime kLastSystemTime = 0x7FFF35F4F06C7FFFull;

std::atomic<time_t> g_testClock{0};

// Civil date of a day count since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  // Counts from 0000-03-01, so that a leap day falls at the end of a counted year, in eras of 400
  // years. Day 0 becomes 719468: era 4, day 135080 in it, year 369, day 306 of that year, month
  // index 10, which gives 1970-01-01.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

void SplitUnix(int64_t seconds, int milliseconds, SystemTime* out) {
  // Rounds down where plain division would round towards zero: -1 second is day -1 with 86399
  // seconds left, so 23:59:59.
  int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  int64_t rest = seconds - days * 86400;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, &y, &m, &d);
  out->year = static_cast<uint16_t>(y);
  out->month = static_cast<uint16_t>(m);
  out->day = static_cast<uint16_t>(d);
  // days % 7 can be as low as -6, so 11 is added rather than 4 to keep the sum positive.
  out->dayOfWeek = static_cast<uint16_t>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  out->hour = static_cast<uint16_t>(rest / 3600);
  out->minute = static_cast<uint16_t>(rest / 60 % 60);
  out->second = static_cast<uint16_t>(rest % 60);
  out->milliseconds = static_cast<uint16_t>(milliseconds);
}

// Offset of local time from UTC at the given instant, from the TZ database.
int64_t LocalOffsetSeconds(int64_t unixSeconds) {
  time_t t = static_cast<time_t>(unixSeconds);
  struct tm local;
  // On failure the offset is 0, which leaves the time in UTC.
  if (localtime_r(&t, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

}  // namespace

FileTime FileTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
  int64_t ticks = (seconds + kUnixEpochSeconds) * kTicksPerSecond + nanoseconds / 100;
  // Instants before 1601 have no tick count and become 0.
  return ticks < 0 ? 0 : static_cast<FileTime>(ticks);
}

void FileTimeToUnix(FileTime t, int64_t* seconds, int64_t* nanoseconds) {
  // For times before 1970 the seconds are negative but the nanoseconds still count forward from
  // them.
  int64_t s = static_cast<int64_t>(t / kTicksPerSecond);
  *seconds = s - kUnixEpochSeconds;
  *nanoseconds = static_cast<int64_t>(t % kTicksPerSecond) * 100;
}

bool FileTimeToLocalFileTime(FileTime utc, FileTime* local) {
  // Both ends of the range clamp, so no sum leaves what 64 bits hold.
  const FileTime t = utc < kLastSystemTime ? utc : kLastSystemTime;
  int64_t s, ns;
  FileTimeToUnix(t, &s, &ns);
  const int64_t offset = LocalOffsetSeconds(s) * kTicksPerSecond;
  const int64_t ticks = static_cast<int64_t>(t);
  // The limits are compared before adding: one hour west of UTC, anything under 36000000000 ticks
  // becomes 0 instead of wrapping to a huge value.
  if (offset < 0 && ticks < -offset)
    *local = 0;
  else if (offset > 0 && ticks > static_cast<int64_t>(kLastSystemTime) - offset)
    *local = kLastSystemTime;
  else
    *local = static_cast<FileTime>(ticks + offset);
  return true;
}

bool FileTimeToSystemTime(FileTime t, SystemTime* out) {
  if (t > kLastSystemTime) t = kLastSystemTime;
  int64_t s, ns;
  FileTimeToUnix(t, &s, &ns);
  SplitUnix(s, static_cast<int>(ns / 1000000), out);
  return true;
}

bool FileTimeToDosDateTime(FileTime t, uint16_t* dosDate, uint16_t* dosTime) {
  SystemTime st;
  if (!FileTimeToSystemTime(t, &st)) return false;
  // The year has seven bits counted from 1980, so dates outside 1980 to 2107 move to the nearest
  // end.
  if (st.year < 1980) {
    st = SystemTime{1980, 1, 2, 1, 0, 0, 0, 0};
  } else if (st.year > 2107) {
    st = SystemTime{2107, 12, 6, 31, 23, 59, 58, 0};
  }
  if (dosDate) *dosDate = static_cast<uint16_t>(((st.year - 1980) << 9) | (st.month << 5) | st.day);
  // Seconds are stored halved to fit five bits: 59 is kept as 29 and reads back as 58.
  if (dosTime) *dosTime = static_cast<uint16_t>((st.hour << 11) | (st.minute << 5) | (st.second / 2));
  return true;
}

void GetLocalTime(SystemTime* out) {
  // Read once, so the test for 0 and the value used agree even if another thread sets the clock.
  time_t test = g_testClock;
  int64_t seconds;
  int milliseconds = 0;
  if (test != 0) {
    seconds = test;
  } else {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    seconds = ms / 1000;
    milliseconds = static_cast<int>(ms % 1000);
  }
  SplitUnix(seconds + LocalOffsetSeconds(seconds), milliseconds, out);
}

FileTime CurrentFileTime() {
  time_t test = g_testClock;
  if (test != 0) return FileTimeFromUnix(test, 0);
  auto now = std::chrono::system_clock::now().time_since_epoch();
  int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  return FileTimeFromUnix(ns / 1000000000, ns % 1000000000);
}

void SetClockForTesting(time_t unixSeconds) { g_testClock = unixSeconds; }

time_t ClockNow() {
  time_t test = g_testClock;
  return test != 0 ? test : time(nullptr);
}
