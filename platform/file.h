// Files: the stand-in for CreateFileA, ReadFile, WriteFile, SetFilePointer,
// GetFileSize, SetEndOfFile, FlushFileBuffers, CloseHandle and DeleteFileA.
// Names are Windows paths, mapped through the drive table and the code page.
// Reads and writes loop over short counts; a file opened without sharing is
// held with an exclusive non-blocking flock while open, so a second opener
// fails as it would on Windows.
#pragma once
#include <cstdint>

#include "platform/types.h"

// Opaque; 0 and kInvalidFile both mean "no file".
using FileHandle = intptr_t;
constexpr FileHandle kInvalidFile = -1;
inline bool IsOpenFile(FileHandle f) { return f != 0 && f != kInvalidFile; }

constexpr uint32_t GENERIC_READ = 0x80000000;
constexpr uint32_t GENERIC_WRITE = 0x40000000;
constexpr uint32_t FILE_SHARE_READ = 0x1;
constexpr uint32_t FILE_SHARE_WRITE = 0x2;

constexpr uint32_t CREATE_NEW = 1;
constexpr uint32_t CREATE_ALWAYS = 2;
constexpr uint32_t OPEN_EXISTING = 3;
constexpr uint32_t OPEN_ALWAYS = 4;
constexpr uint32_t TRUNCATE_EXISTING = 5;

constexpr uint32_t FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
constexpr uint32_t FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;
// Log files: every write goes to the end (O_APPEND).
constexpr uint32_t FILE_FLAG_APPEND_ONLY = 0x00010000;
// Files written in sequence (volumes): writes are gathered in the handle
// and reach the file when enough are, and before any other call on the
// handle needs them (FileTell does not). A failure of gathered bytes is
// reported by the call that sends them, FileWrite (-1), FileFlush or
// FileClose, and again by every later flush and close.
constexpr uint32_t FILE_FLAG_WRITE_BEHIND = 0x00020000;
// A symbolic link at the name is not followed: the open fails and
// LastError is ELOOP (sources of a backup, volumes being written).
constexpr uint32_t FILE_FLAG_NO_FOLLOW = 0x00040000;
// A file this open creates is readable and writable by its owner only.
constexpr uint32_t FILE_FLAG_OWNER_ONLY = 0x00080000;

constexpr int FILE_BEGIN = 0;
constexpr int FILE_CURRENT = 1;
constexpr int FILE_END = 2;

// kInvalidFile on failure (LastError tells why). CREATE_ALWAYS truncates;
// an existing symbolic link at the name is replaced by a new regular file
// when the file is created, never written through.
FileHandle FileOpen(const char* name, uint32_t access, uint32_t sharing,
                    uint32_t disposition, uint32_t flags);
// 0 or the system error.
int FileClose(FileHandle f);
// Bytes read (fewer at the end of the file), or -1 on failure.
int32_t FileRead(FileHandle f, void* buffer, uint32_t n);
// One read call (repeated only when interrupted): fewer than n bytes at the
// end of the file, or where the system cut the read short. -1 on failure.
int32_t FileReadOnce(FileHandle f, void* buffer, uint32_t n);
// Up to n bytes at offset, without moving the file position; fewer only at
// the end of the file. Safe on one handle from several threads. -1 on failure.
int32_t FileReadAt(FileHandle f, uint64_t offset, void* buffer, uint32_t n);
// Bytes written (n unless the disk fills), or -1 on failure.
int32_t FileWrite(FileHandle f, const void* data, uint32_t n);
// All n bytes or false: a short or failed write counts as a failure.
bool FileWriteAll(FileHandle f, const void* data, uint32_t n);
// 0 to 255, or -1 at the end of the file or on failure. One read call.
int FileReadByte(FileHandle f);
// fsync; 0 or the system error.
int FileFlush(FileHandle f);
// New position from the file's start, or -1 on failure.
int64_t FileSeek(FileHandle f, int64_t offset, int origin);
// Current position, or -1.
int64_t FileTell(FileHandle f);
// Size in bytes, or -1.
int64_t FileSize(FileHandle f);
// Cuts the file at its current position (SetEndOfFile).
bool FileTruncateHere(FileHandle f);
bool FileDelete(const char* name);
// Renames over an existing file atomically (same folder).
bool FileReplace(const char* from, const char* to);

// What stands at a name, links not followed (one lstat). A regular file
// with more than one name may be shared with a place elsewhere.
enum class NameKind { kNothing, kSymbolicLink, kSharedFile, kOther };
NameKind NameKindOf(const char* name);

// The name exists (file or directory).
bool FileExists(const char* name);
// Size of the named file, or -1.
int64_t FileSizeByName(const char* name);
// The errno of the last failed call on this thread.
int LastError();

// Times of an open file. Creation is the birth time where known, else the
// last-write time. Setting a creation time is skipped (not possible here).
bool FileGetTimes(FileHandle f, FileTime* creation, FileTime* lastAccess, FileTime* lastWrite);
bool FileSetTimes(FileHandle f, const FileTime* creation, const FileTime* lastAccess,
                  const FileTime* lastWrite);
// Attributes through the open descriptor (restore sets them this way).
bool FileSetAttributes(FileHandle f, uint32_t attributes);
// An open file as it is now, from one status call: whether it is a regular
// file, its size and last-write time, and the identity the archive state
// keeps (device, inode, modification time in ns since 1970).
struct FileStatus {
  bool regular;
  uint64_t size;
  FileTime lastWrite;
  uint64_t device;
  uint64_t inode;
  int64_t mtimeNanoseconds;
};
bool FileStatusOf(FileHandle f, FileStatus* out);
// A backup that has read the open file: clears its archive bit when the
// file still has the size and last-write time it was listed with, and
// leaves everything else about it alone. 1 cleared, 0 changed meanwhile
// (the bit stays set), -1 when the clearing could not be recorded.
int FileClearArchiveIfUnchanged(FileHandle f, uint64_t size, FileTime lastWrite);

// The first error a read of the open file met (EIO, ...), 0 when none did.
int FileReadError(FileHandle f);

// The host path of an open file (for messages and tests).
const char* FileHostPath(FileHandle f);

// Temporary files: $TMPDIR or /tmp, as a Windows path with a trailing
// backslash. Returns its length, 0 on failure.
uint32_t GetTempPath(uint32_t size, char* out);
// With unique 0: creates a new, empty file exclusively (mode 0600) named
// DIR\PREFIXnnnn.TMP (nnnn four hex digits), puts its name in out (260
// bytes) and returns the number used; 0 on failure. With a unique number
// given, only the name is formed, as on Windows.
uint32_t GetTempFileName(const char* dir, const char* prefix, uint32_t unique, char* out);

// Directories.
bool CreateDirectoryPath(const char* name);  // one level, like CreateDirectoryA
bool IsDirectory(const char* name);
// Both names reach one existing directory (the same device and inode).
bool IsSameDirectory(const char* a, const char* b);
