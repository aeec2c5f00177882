// A text file of lines that only grows at its end and keeps its last N
// lines: each append is one write under an exclusive lock on a lock file
// beside it; when the file then holds more than N lines, its last N are
// written to a new temporary file in the same folder (0600) and renamed
// over it, so a reader sees the old file or the new one, never a half.
// Paths are host paths.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct LineJournal {
  std::string path;      // the journal
  std::string lockPath;  // the lock file (created 0600 when missing)
  size_t maxLines;
};

// Appends `line` (which must not hold a line end) and a '\n'. False when
// the lock, the write or the trim failed; a failed trim leaves the file
// with the line appended.
bool AppendJournalLine(const LineJournal& journal, std::string_view line);

// The complete lines of the journal, oldest first, at most maxLines of
// them (the last ones), read under a shared lock. A missing journal
// gives no lines and true; a cut-off last line is left out.
bool ReadJournalLines(const LineJournal& journal, std::vector<std::string>* lines);
