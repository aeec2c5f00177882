// What the current run did and what it left undone, counted by the engine
// as it goes. Front ends read it: during the run for a progress display
// over the whole run, at its end for a summary and for an exit status
// that says whether everything asked for was done.
//
// A run that ends normally but leaves something undone counts a
// shortfall at the place where it writes the line saying so: call
// CountShortfall next to that InfoLine. Choices the user made (a declined
// confirmation) and names passed over by the usual practice of archivers
// (links, FIFOs, devices) are not shortfalls.
//
// The run's own thread writes it; read it there (inside a host service)
// or after the run has returned.
#pragma once
#include <cstdint>

enum class Shortfall : uint8_t {
  kUnreadable,    // a source that could not be opened or read: skipped
  kIncomplete,    // a source stored padded: it shrank while it was read
  kNotStorable,   // a name not taken: not representable, too long, 4 GiB or more
  kRefused,       // a stored name refused at restore ('..', outside the path)
  kSkipped,       // an entry skipped at restore (uncreatable destination)
  kNotMatching,   // an index entry that its save set no longer holds: not restored
  kUnwritten,     // a restored entry not written: a failed write, data not expanded
  kNoLog,         // the log file asked for could not be opened: the run went unlogged
  kNoFileMatched, // a backup whose selection held no file: only directories were stored
  kCount
};

struct RunTally {
  int64_t entriesPlanned = -1;  // -1: not known before the run
  int64_t bytesPlanned = -1;    // source bytes of a backup, volume bytes of a reading run
  int64_t entriesDone = 0;      // directories and files
  int64_t bytesRead = 0;        // of the entries done: source or stored bytes taken
  int64_t bytesWritten = 0;     // of the entries done: stored or restored bytes
  int64_t bytesStored = 0;      // of the entries done: their data in the save set
  int64_t bytesOriginal = 0;    // of the entries done: their sizes as files (as
                                // restored: what reached them, not what the
                                // entries claim)
  int64_t currentSize = 0;      // bytes the entry now in progress takes, for a bar
  int32_t shortfalls[static_cast<int>(Shortfall::kCount)] = {};
  bool stopped = false;         // the user answered a stop question Yes
};

extern RunTally TheRunTally;

// Starts a new tally; the runs call it as they begin.
void ResetRunTally();
// Adds to what the run is expected to cover (one call per recipe).
void PlanRunTally(int64_t entries, int64_t bytes);
void CountShortfall(Shortfall why);
// All shortfalls of the tally.
int32_t ShortfallTotal(const RunTally& t);
// One directory entry done.
void TallyDirectory();
// An entry of `size` bytes is now in progress; then done: what the run
// read and wrote for it, its stored data and its size as a file.
void TallyEntryBegin(int64_t size);
void TallyEntryEnd(int64_t bytesRead, int64_t bytesWritten, int64_t storedBytes, int64_t originalBytes);
