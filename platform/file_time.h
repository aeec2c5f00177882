// FILETIME conversions and the clock. Local time comes from the TZ database.
#pragma once
#include <cstdint>
#include <ctime>

#include "platform/types.h"

FileTime FileTimeFromUnix(int64_t seconds, int64_t nanoseconds);
void FileTimeToUnix(FileTime t, int64_t* seconds, int64_t* nanoseconds);

// A time outside 1601-01-01 .. 30827-12-31 23:59:59.9999999 (what a
// SystemTime holds), before or after the zone's offset, is clamped to the
// nearer end, so a stored time near 2^63 shows as 30827-12-31.
bool FileTimeToLocalFileTime(FileTime utc, FileTime* local);
bool FileTimeToSystemTime(FileTime t, SystemTime* out);
// DOS date and time of a FILETIME taken as it is (no zone adjustment);
// clamped to 1980-01-01 .. 2107-12-31.
bool FileTimeToDosDateTime(FileTime t, uint16_t* dosDate, uint16_t* dosTime);

// Now, in local time; the clock below.
void GetLocalTime(SystemTime* out);
// Now, as a FILETIME (UTC).
FileTime CurrentFileTime();

// The one clock every "now" comes from. Tests set it; 0 goes back to the
// real clock.
void SetClockForTesting(time_t unixSeconds);
time_t ClockNow();
