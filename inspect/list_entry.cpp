/*
 * Writes the two information lines for one file in the view: its name, then sizes, ratio, local
 * time, attribute letters and stored check code.
 */
#include <cstdio>

#include "inspect/view_test_run.h"
#include "platform/file_time.h"
#include "shell/format_thousands.h"
#include "shell/shorten_path.h"
#include "shell/run_services.h"
#include "shell/stat_fields.h"

void ListEntry(const char* name, const FileInfo& info, uint16_t storedCode) {
  VtStatText(kVtStatFile, ShortenPath(name, 44));
  EntryLinesBegin();
  InfoLine(name);
  // An empty file would divide by zero and counts as 100%; otherwise 250 stored bytes of 1000 give
  // 25.00%.
  const double ratio = info.size == 0 ? 100.0
                                      : static_cast<double>(info.dataSize) /
                                            static_cast<double>(info.size) * 100.0;
  FileTime local = 0;
  SystemTime t{};
  FileTimeToLocalFileTime(info.lastWriteTime, &local);
  FileTimeToSystemTime(local, &t);
  char size[32];
  char dataSize[32];
  // Copied at once, so the two figures need not coexist inside FormatThousands.
  std::snprintf(size, sizeof size, "%s", FormatThousands(info.size));
  std::snprintf(dataSize, sizeof dataSize, "%s", FormatThousands(info.dataSize));
  // Bits pick letters in fixed places: 0x21 prints as r--a.
  const uint32_t a = info.attributes;
  char line[256];
  std::snprintf(line, sizeof line, "  %13s %13s  %6.2f%%  %4d-%02d-%02d %02d:%02d:%02d %c%c%c%c %04X",
                size, dataSize, ratio, t.year, t.month, t.day, t.hour, t.minute, t.second,
                (a & 0x01) ? 'r' : '-', (a & 0x02) ? 'h' : '-', (a & 0x04) ? 's' : '-',
                (a & 0x20) ? 'a' : '-', static_cast<unsigned>(storedCode));
  InfoLine(line);
  EntryLinesEnd({name, info.size, info.dataSize, info.method, info.lastWriteTime, EntryResult::kOk, 0});
}
