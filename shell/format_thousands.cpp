#include "shell/format_thousands.h"

const char* FormatThousands(uint32_t value) {
  // A few buffers in turn, so that two results can be formatted into one
  // line ("%13s %13s") without the second overwriting the first.
  // 4294967295 -> "4,294,967,295": 13 characters.
  thread_local char buffers[kFormatThousandsBuffers][16];
  thread_local unsigned next = 0;
  char* buffer = buffers[next++ % kFormatThousandsBuffers];
  char* p = buffer + 15;
  *p = '\0';
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) *--p = ',';
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
    ++digits;
  } while (value != 0);
  return p;
}
