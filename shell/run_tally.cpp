/*
 * Keeps the counters of the current run in one global tally, without locking. A run resets it,
 * adds its plans, then brackets each file with TallyEntryBegin and TallyEntryEnd.
 */
#include "shell/run_tally.h"

RunTally TheRunTally;

void ResetRunTally() { TheRunTally = RunTally{}; }

void PlanRunTally(int64_t entries, int64_t bytes) {
  RunTally& t = TheRunTally;
  // The -1 for unknown must not enter the sum: plans of 10 and then 5 entries give 10 and 15, not
  // 9 and 14.
  t.entriesPlanned = (t.entriesPlanned < 0 ? 0 : t.entriesPlanned) + entries;
  t.bytesPlanned = (t.bytesPlanned < 0 ? 0 : t.bytesPlanned) + bytes;
}

void CountShortfall(Shortfall why) { ++TheRunTally.shortfalls[static_cast<int>(why)]; }

int32_t ShortfallTotal(const RunTally& t) {
  int32_t n = 0;
  for (int32_t c : t.shortfalls) n += c;
  return n;
}

void TallyDirectory() { ++TheRunTally.entriesDone; }

void TallyEntryBegin(int64_t size) { TheRunTally.currentSize = size; }

void TallyEntryEnd(int64_t bytesRead, int64_t bytesWritten, int64_t storedBytes, int64_t originalBytes) {
  RunTally& t = TheRunTally;
  ++t.entriesDone;
  t.bytesRead += bytesRead;
  t.bytesWritten += bytesWritten;
  t.bytesStored += storedBytes;
  t.bytesOriginal += originalBytes;
  t.currentSize = 0;
}
