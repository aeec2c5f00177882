/*
 * Formats the local time and a count of seconds as h:mm:ss texts.
 */
#include "shell/clock_text.h"

#include <cstdio>

#include "platform/file_time.h"

std::string StartTimeText() {
  SystemTime now{};
  GetLocalTime(&now);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d:%02d", now.hour, now.minute, now.second);
  return text;
}

std::string ElapsedTimeText(uint32_t seconds) {
  const long s = static_cast<long>(seconds);
  // Hours do not wrap at a day: 90000 gives 25:00:00. For 3725, h is 1, m is 125 / 60 = 2 and r is
  // 5.
  const long h = s / 3600;
  const long m = (s - h * 3600) / 60;
  const long r = s - h * 3600 - m * 60;
  char text[48];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", h, m, r);
  return text;
}
