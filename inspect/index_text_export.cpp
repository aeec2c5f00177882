// The index list as text: a header line, two lines per entry, a footer;
// every line ends LF CR.
#include <cstdio>
#include <string>

#include "inspect/index_list.h"
#include "platform/file_time.h"
#include "platform/write_replacing.h"
#include "shell/format_thousands.h"
#include "shell/message_ids.h"
#include "shell/run_services.h"

namespace {

// The text is written out once it reaches this size, so memory stays bounded however long the list
// is.
constexpr size_t kWriteAt = 65536;

bool Write(FileHandle f, std::string& text) {
  const bool ok = FileWriteAll(f, text.data(), static_cast<uint32_t>(text.size()));
  text.clear();
  return ok;
}

void AppendEntry(const IndexEntry& e, std::string& text) {
  // Room for a 259-byte name plus the volume number, brackets and line end.
  char line[kMaxPath + 160];
  std::snprintf(line, sizeof line, "[%u] %s\n\r", e.volume, e.name);
  text += line;
  // Stored size as a percentage of the original: 500 of 2,000 bytes gives 25.00. An empty file
  // counts as 100, which avoids dividing by zero.
  const double ratio =
      e.size == 0 ? 100.0 : static_cast<double>(e.dataSize) / static_cast<double>(e.size) * 100.0;
  FileTime local = 0;
  SystemTime t{};
  FileTimeToLocalFileTime(e.lastWriteTime, &local);
  FileTimeToSystemTime(local, &t);
  char size[32];
  // Copied so that the second FormatThousands call below cannot affect this text.
  std::snprintf(size, sizeof size, "%s", FormatThousands(e.size));
  // Windows attribute bits: read-only, hidden, system and archive. A value of 0x21 prints r--a.
  const uint32_t a = e.attributes;
  std::snprintf(line, sizeof line, "  %13s  %13s  %6.2f%%  %4d-%02d-%02d %02d:%02d:%02d %c%c%c%c\n\r",
                size, FormatThousands(e.dataSize), ratio, t.year, t.month, t.day, t.hour, t.minute,
                t.second, (a & 0x01) ? 'r' : '-', (a & 0x02) ? 'h' : '-', (a & 0x04) ? 's' : '-',
                (a & 0x20) ? 'a' : '-');
  text += line;
}

bool WriteExport(FileHandle f) {
  std::string text;
  char header[kMaxPath + 256];
  // The message serves as the format string and receives the linked name; the footer is appended
  // unformatted.
  std::snprintf(header, sizeof header, msg(kMsgIndexExportHead), TheIndexList.header.linkedSaveSetName);
  text += header;
  for (const IndexEntry* e = TheIndexList.head.get(); e; e = e->next.get()) {
    AppendEntry(*e, text);
    if (text.size() >= kWriteAt && !Write(f, text)) return false;
  }
  text += msg(kMsgIndexExportTail);
  return Write(f, text);
}

}  // namespace

int IndexListExportText(const char* path) { return IndexFileResult(WriteFileReplacing(path, WriteExport)); }
