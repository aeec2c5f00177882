/*
 * Turns index entries into list box lines and detail texts, and flips an entry's mark. The state
 * of an entry is held twice, in its selected field and in the mark that begins its line. The sort
 * reads the mark from the text and not from the entry, so whoever changes one must change the
 * other, as ToggleIndexLine does.
 */
#include "restore/index_selection.h"

#include <algorithm>
#include <cstdio>

#include "platform/code_page.h"
#include "platform/file_time.h"
#include "shell/format_thousands.h"
#include "shell/shorten_path.h"

namespace {

// The marks in the current code page (two bytes each in 932).
const std::string& Mark(bool selected) {
  // Shared by all callers and rebuilt when the code page differs from the one last used; -1 makes
  // the first call build them.
  static int codePage = -1;
  static std::string star, box;
  if (codePage != CodePage()) {
    codePage = CodePage();
    star = Utf8ToAnsiLossy("\u2605");
    box = Utf8ToAnsiLossy("\u25A1");
  }
  return selected ? star : box;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string IndexLineText(const IndexEntry& entry) {
  std::string line = Mark(entry.selected == 1) + "  " + entry.name;
  // The limit covers the whole line: with a two-byte mark and two spaces, 286 bytes are left for
  // the name.
  if (line.size() > static_cast<size_t>(kIndexLineMaxBytes)) line.resize(kIndexLineMaxBytes);
  return line;
}

bool IndexLineLess(const std::string& a, const std::string& b) {
  const bool aSelected = StartsWith(a, Mark(true));
  const bool bSelected = StartsWith(b, Mark(true));
  // A selected line sorts first whatever its name. Past this point the marks are equal, so
  // comparing whole lines compares the names.
  if (aSelected != bSelected) return aSelected;
  return CompareNoCase(a.c_str(), b.c_str()) < 0;
}

std::vector<IndexLine> IndexLinesSorted(IndexList& list) {
  std::vector<IndexLine> lines;
  lines.reserve(list.count);
  for (IndexEntry* e = list.head.get(); e; e = e->next.get()) lines.push_back({IndexLineText(*e), e});
  std::stable_sort(lines.begin(), lines.end(),
                   [](const IndexLine& a, const IndexLine& b) { return IndexLineLess(a.text, b.text); });
  return lines;
}

void ToggleIndexLine(IndexLine& line) {
  const bool wasSelected = line.entry->selected == 1;
  line.entry->selected = wasSelected ? 0 : 1;
  const std::string& oldMark = Mark(wasSelected);
  // The two spaces stay in rest; a line without the expected mark is kept whole behind the new
  // one.
  const std::string rest = StartsWith(line.text, oldMark) ? line.text.substr(oldMark.size()) : line.text;
  line.text = Mark(!wasSelected) + rest;
}

IndexEntryDetails IndexEntryDetailTexts(const IndexEntry& entry) {
  IndexEntryDetails d;
  FileTime local = 0;
  SystemTime t{};
  // If either conversion fails, lastWrite stays empty.
  if (FileTimeToLocalFileTime(entry.lastWriteTime, &local) && FileTimeToSystemTime(local, &t)) {
    char text[64];
    std::snprintf(text, sizeof text, "%4d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    d.lastWrite = text;
  }
  d.name = ShortenPath(entry.name, 80);
  d.size = FormatThousands(entry.size);
  const uint32_t a = entry.attributes;
  d.attributes = {(a & FILE_ATTRIBUTE_READONLY) ? 'r' : '-', (a & FILE_ATTRIBUTE_HIDDEN) ? 'h' : '-',
                  (a & FILE_ATTRIBUTE_SYSTEM) ? 's' : '-', (a & FILE_ATTRIBUTE_ARCHIVE) ? 'a' : '-'};
  return d;
}
