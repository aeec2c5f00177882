// The per-user archive state: which files (device, inode) had their archive
// bit cleared, and at which mtime and size. A file counts as cleared only
// while both still match, so any later change sets the bit again. The state
// lives in the settings folder as an append-only record file, written under
// a lock shared by every run of the user and compacted through a rename;
// losing it only makes every file count as changed.
#pragma once
#include <cstdint>

// Record layout on disk: kind, device, inode, mtime (ns), size.
constexpr int kArchiveRecordSize = 33;
constexpr char kArchiveStateMagic[9] = "TLBXARC1";

// fresh: read what other runs wrote first (a listing does so once for all
// its entries).
bool ArchiveCleared(uint64_t device, uint64_t inode, int64_t mtimeNanoseconds, uint64_t size, bool fresh = true);
void ArchiveStateRefresh();
// Clears (records) or sets (forgets) the bit; false when the state could
// not be written.
bool ArchiveClear(uint64_t device, uint64_t inode, int64_t mtimeNanoseconds, uint64_t size);
bool ArchiveSet(uint64_t device, uint64_t inode);
void ArchiveStateForget();
