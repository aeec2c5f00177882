// The per-user archive state: which files (device, inode) had their archive
// bit cleared, and at which mtime and size. A file counts as cleared only
// while both still match, so any later change sets the bit again. The state
// lives in the settings folder as an append-only record file, written under
// a lock shared by every run of the user and compacted through a rename;
// losing it only makes every file count as changed. Changes are held by the
// process and written in batches (many pending, a second old, a flush, the
// process's end); reads in this process see them at once.
#pragma once
#include <cstddef>
#include <cstdint>

// Record layout on disk: kind, device, inode, mtime (ns), size.
constexpr int kArchiveRecordSize = 33;
constexpr char kArchiveStateMagic[9] = "TLBXARC1";

// fresh: read what other runs wrote first (a listing does so once for all
// its entries).
bool ArchiveCleared(uint64_t device, uint64_t inode, int64_t mtimeNanoseconds, uint64_t size, bool fresh = true);
void ArchiveStateRefresh();
// Clears (records) or sets (forgets) the bit; false when a batch written
// by this call could not be written (its changes stay pending).
bool ArchiveClear(uint64_t device, uint64_t inode, int64_t mtimeNanoseconds, uint64_t size);
bool ArchiveSet(uint64_t device, uint64_t inode);
// Writes what is pending; false when it could not be written.
bool ArchiveStateFlush();
// Writes what is pending, then forgets what was read, as a new process.
void ArchiveStateForget();
// Tests: changes per batch (0: the default).
void SetArchiveBatchForTesting(size_t changes);
