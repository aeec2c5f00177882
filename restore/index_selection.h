// The lines and detail fields of the INDEXLIST dialog, without windows.
// Texts are ANSI. A line is the mark ("★" for an entry whose selected is
// 1, "□" for any other value), two spaces and the stored name, at most
// 290 bytes.
#pragma once
#include <string>
#include <vector>

#include "inspect/index_list.h"

constexpr int kIndexLineMaxBytes = 290;

std::string IndexLineText(const IndexEntry& entry);
// The order of the sorted list box: by mark, then by name, single-byte
// letters compared without regard to case; true when a sorts before b.
bool IndexLineLess(const std::string& a, const std::string& b);

struct IndexLine {
  std::string text;
  IndexEntry* entry;
};
// Every entry of the list as a line, in the list box's sorted order
// (entries with equal lines keep their list order).
std::vector<IndexLine> IndexLinesSorted(IndexList& list);

// Flips the entry's selected (1 -> 0, anything else -> 1) and the line's
// mark in place; the line keeps its place.
void ToggleIndexLine(IndexLine& line);

struct IndexEntryDetails {
  std::string lastWrite;   // 797: "%4d-%02d-%02d %02d:%02d:%02d", local time
  std::string name;        // 798: ShortenPath(name, 80)
  std::string size;        // 796: thousands separators
  std::string attributes;  // 795: "rhsa" with '-' for a clear bit
};
IndexEntryDetails IndexEntryDetailTexts(const IndexEntry& entry);
