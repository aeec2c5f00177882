/*
 * Turns the shared TheRunTally and the fraction of the current entry into text for a run under way
 * and for its end. Start has to come first, because elapsed time, rate and time left are measured
 * from the moment it records. EntryFraction then keeps the current entry's share up to date, Due
 * decides by the clock whether a redraw is owed and takes the string from Text, and Summary words
 * the final counts. Nothing here prints; the strings go back to the caller.
 */
#include "cli/progress_line.h"

#include <algorithm>
#include <cstdio>

#include "cli/translation.h"

namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr int kBarWidth = 24;

double Seconds(ProgressLine::Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Rounds to whole seconds before choosing the form, so 3599.6 becomes 3600 and prints as
// "1:00:00", while 75.4 prints as "1:15".
std::string DurationText(double seconds) {
  char text[32];
  long s = static_cast<long>(seconds + 0.5);
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

}  // namespace

std::string ByteText(double bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int u = 0;
  // u stops at 4, the last index of units, so anything larger stays in TiB.
  while (bytes >= 1024 && u < 4) {
    bytes /= 1024;
    ++u;
  }
  char text[32];
  std::snprintf(text, sizeof text, u == 0 ? "%.0f %s" : "%.1f %s", bytes, units[u]);
  return text;
}

std::string FitColumns(const std::string& utf8, int columns) {
  int used = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells the length of the sequence. A stray continuation byte (0x80 to 0xBF)
    // advances by one, so the loop still moves on, and the min below keeps a cut-off sequence from
    // running past the end.
    size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    const int width = c < 0x80 ? 1 : 2;
    if (used + width > columns) break;
    used += width;
    i += std::min(n, utf8.size() - i);
  }
  return utf8.substr(0, i);
}

void ProgressLine::Start(int64_t plannedBytes) {
  start_ = Clock::now();
  lastDraw_ = start_;
  plannedBytes_ = plannedBytes;
  fraction_ = 0;
  drawn_ = false;
  redraws_ = 0;
}

void ProgressLine::EntryFraction(int32_t done, int32_t total) {
  fraction_ = total > 0 && done > 0 ? static_cast<double>(done) / total : 0.0;
  if (fraction_ > 1) fraction_ = 1;
}

int64_t ProgressLine::PlannedBytes() const {
  // A tally figure of 0 is an answer too; only a negative one falls back to the figure given to
  // Start, which may itself be negative for unknown.
  return TheRunTally.bytesPlanned >= 0 ? TheRunTally.bytesPlanned : plannedBytes_;
}

int64_t ProgressLine::BytesDone() const {
  const RunTally& t = TheRunTally;
  // With bytesRead 1000, a fraction of 0.25 and currentSize 400 this gives 1100.
  return t.bytesRead + static_cast<int64_t>(fraction_ * static_cast<double>(t.currentSize));
}

std::string ProgressLine::Due(Clock::time_point now) {
  if (drawn_ && now - lastDraw_ < kRedrawEvery) return "";
  // The first draw waits a moment too, so a short run shows no bar at all.
  if (!drawn_ && now - start_ < kRedrawEvery) return "";
  drawn_ = true;
  lastDraw_ = now;
  ++redraws_;
  return Text(now);
}

std::string ProgressLine::Text(Clock::time_point now) const {
  const RunTally& t = TheRunTally;
  const double elapsed = Seconds(now - start_);
  const int64_t done = BytesDone();
  const int64_t planned = PlannedBytes();
  const double rate = elapsed > 0 ? done / elapsed : 0;
  std::string text;
  char part[128];
  // Stays negative while no total is known, which leaves out both the bar and the time left. When
  // 0 bytes are planned the entries are counted instead: 3 of 12 gives 0.25, so 6 '#', 18 '.' and
  // 25%.
  double share = -1;
  if (planned > 0) {
    share = static_cast<double>(done) / static_cast<double>(planned);
  } else if (planned == 0 && t.entriesPlanned > 0) {
    share = static_cast<double>(t.entriesDone) / static_cast<double>(t.entriesPlanned);
  }
  // Without this cap filled could exceed kBarWidth, and the negative rest would turn into a huge
  // size_t in the append below.
  if (share > 1) share = 1;
  if (share >= 0) {
    const int filled = static_cast<int>(share * kBarWidth);
    text.assign(1, '[');
    text.append(static_cast<size_t>(filled), '#');
    text.append(static_cast<size_t>(kBarWidth - filled), '.');
    text += ']';
    std::snprintf(part, sizeof part, " %3d%%", static_cast<int>(share * 100));
    text += part;
  }
  if (t.entriesPlanned >= 0)
    std::snprintf(part, sizeof part,
                  TrN(" %lld/%lld entry", " %lld/%lld entries", static_cast<unsigned long>(t.entriesPlanned)),
                  static_cast<long long>(t.entriesDone), static_cast<long long>(t.entriesPlanned));
  else
    std::snprintf(part, sizeof part, TrN(" %lld entry", " %lld entries", static_cast<unsigned long>(t.entriesDone)),
                  static_cast<long long>(t.entriesDone));
  text += part;
  text += "  ";
  text += ByteText(static_cast<double>(done));
  if (planned > 0) {
    text += '/';
    text += ByteText(static_cast<double>(planned));
  }
  text += "  ";
  text += ByteText(rate);
  text += "/s";
  // elapsed / share is the projected length of the whole run: 30 s at a share of 0.25 makes 120 s,
  // so "1:30" is left. The limits hold the estimate back while it would rest on too little.
  if (share > 0.001 && share < 1 && elapsed > 1) {
    std::snprintf(part, sizeof part, Tr("  %s left"), DurationText(elapsed / share - elapsed).c_str());
    text += part;
  }
  return text;
}

double ProgressLine::ElapsedSeconds(Clock::time_point now) const { return Seconds(now - start_); }

std::string ProgressLine::Summary(Clock::time_point now) const {
  const RunTally& t = TheRunTally;
  const double elapsed = Seconds(now - start_);
  char text[256];
  std::string ratio;
  if (t.bytesOriginal > 0) {
    char r[32];
    std::snprintf(r, sizeof r, Tr(" (compressed %.1f%%)"),
                  static_cast<double>(t.bytesStored) / static_cast<double>(t.bytesOriginal) * 100);
    ratio = r;
  }
  // The rate follows the larger of the two byte counts.
  const int64_t moved = t.bytesRead > t.bytesWritten ? t.bytesRead : t.bytesWritten;
  // The count's form follows the count: "1 entry", "2 entries".
  std::snprintf(text, sizeof text,
                TrN("%lld entry, %s read, %s written%s, %.2f s, %s/s",
                    "%lld entries, %s read, %s written%s, %.2f s, %s/s", static_cast<unsigned long>(t.entriesDone)),
                static_cast<long long>(t.entriesDone), ByteText(static_cast<double>(t.bytesRead)).c_str(),
                ByteText(static_cast<double>(t.bytesWritten)).c_str(), ratio.c_str(), elapsed,
                ByteText(elapsed > 0 ? moved / elapsed : 0).c_str());
  return text;
}
