#include "shell/format_thousands.h"

const char* FormatThousands(uint32_t value) {
  // 4294967295 -> "4,294,967,295": 13 characters.
  thread_local char buffer[16];
  char* p = buffer + sizeof buffer - 1;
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
