// The per-user archive state: which files (device, inode) had their archive
// bit cleared, and at which mtime and size. A file counts as cleared only
// while both still match, so any later change sets the bit again. The state
// lives in the settings folder as an append-only record file, written under
// a lock shared by every run of the user and rewritten through a rename;
// losing it only makes every file count as changed. Each record also holds
// the host path it was made through: a rewrite drops the records whose path
// no longer names their file, so the state does not keep deleted or
// replaced files for ever. Changes are held by the process and written in
// batches (many pending, a second old, a flush, the process's end); reads
// in this process see them at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The file: a head of kArchiveHeadSize bytes (the magic, then the number of
// records the file held when it was last rewritten or checked, 64 bits),
// then records: kind (0 set, 1
// cleared), device, inode, mtime (ns), size, all 64 bits, the path's length
// (16 bits) and the path. Little-endian. A file of the first version (its
// own magic, 33-byte records without a path) is read and rewritten in this
// form at the next write; its records learn their path when a lookup
// through a name finds them.
constexpr char kArchiveStateMagic[9] = "TLBXARC2";
constexpr char kArchiveStateMagicV1[9] = "TLBXARC1";
constexpr int kArchiveHeadSize = 16;
constexpr int kArchiveRecordFixedSize = 35;
constexpr int kArchiveRecordSizeV1 = 33;
// Longer paths are not kept (such a record is never dropped by a rewrite).
constexpr size_t kArchiveMaxPath = 4096;

// hostPath: the absolute host path the file was reached through ("" when
// unknown). fresh: read what other runs wrote first (a listing does so
// once for all its entries).
bool ArchiveCleared(uint64_t device, uint64_t inode, int64_t mtimeNanoseconds, uint64_t size,
                    const std::string& hostPath, bool fresh = true);
void ArchiveStateRefresh();
// Clears (records) or sets (forgets) the bit; false when a batch written
// by this call could not be written (its changes stay pending).
bool ArchiveClear(uint64_t device, uint64_t inode, int64_t mtimeNanoseconds, uint64_t size,
                  const std::string& hostPath);
bool ArchiveSet(uint64_t device, uint64_t inode);
// Writes what is pending; false when it could not be written.
bool ArchiveStateFlush();
// From Hold on, clearings are held back: this process sees them at once,
// but they are neither pending nor written until Release keeps them (they
// then become pending); Release(false) drops them, so a run that fails
// leaves every bit it cleared set. Setting a bit is never held.
void ArchiveStateHold();
void ArchiveStateRelease(bool keep);
// Writes what is pending, then forgets what was read, as a new process.
void ArchiveStateForget();
// Tests: changes per batch (0: the default).
void SetArchiveBatchForTesting(size_t changes);
// Tests: the file is looked at (and rewritten when enough of it is gone or
// superseded) once it holds more than this many records and twice as many
// as at the last look (0: the default, 4096), unless this process rewrote
// it less than ownMilliseconds ago and has only added its own records since.
void SetArchiveRewriteForTesting(size_t records, int64_t ownMilliseconds = 60000);
