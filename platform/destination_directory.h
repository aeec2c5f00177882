// Restore destinations reached by directory descriptors. The restore path
// is opened as the user named it; below it the directories are opened in
// one call that follows no symbolic link and cannot leave the root, or,
// where that call is not to be had or a directory is missing, one component
// at a time relative to its parent's descriptor, never through a symbolic
// link; so the directory that was checked is the directory that is written
// to. An opened directory may be shared by the entries that go into it
// (SharedCopy); each walk opens it anew.
//
// A restored file is written as a new file in its directory and given its
// name only when it is complete: created without a name (O_TMPFILE) and
// linked to the name where nothing stands there, else linked (or, where
// the file system cannot make unnamed files, created exclusively, mode
// 0600) under a temporary name and renamed over the name. What stood there
// (a link, a setuid file, a file with other names) is so replaced, never
// written through, and kept whole when the entry fails; an unnamed file of
// a run that stops or dies leaves nothing behind.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file.h"
#include "platform/stat_times.h"

// Tests: false makes every walk go one component at a time, as where the
// kernel cannot walk a path without following links (the default: true).
void SetWholePathWalkForTesting(bool enabled);
// Tests: false makes every replacement a named one, as on a file system
// without unnamed files (the default: true).
void SetUnnamedFilesForTesting(bool enabled);

enum class DirectoryWalk {
  kOpened,   // every component is a directory below the restore path
  kMissing,  // the restore path or a component does not exist (none was made)
  kLink,     // a component is a symbolic link: the destination may lie elsewhere
  kBlocked,  // a component is no directory, cannot be made or cannot be opened
};

// What stands at a name in an opened directory; links are not followed.
enum class EntryKind { kNothing, kFile, kSymbolicLink, kDirectory, kOther };

class DestinationDirectory;
struct DestinationDirectoryOpened;  // an opened directory's descriptor and host path

// Held by a run across its walks: the restore path's descriptor, opened
// once, and the directory the last walk opened, which the next walk to the
// same place takes again while the path below the restore path still
// leads to that very directory (same device and inode, its last part no
// link). Released with the run.
class DirectoryReuse {
 private:
  friend class DestinationDirectory;
  std::shared_ptr<DestinationDirectoryOpened> root_;
  std::string rootName_;
  std::shared_ptr<DestinationDirectoryOpened> last_;
  std::string relative_;
  uint64_t device_ = 0, inode_ = 0;
};

class DestinationDirectory {
 public:
  DestinationDirectory() = default;
  ~DestinationDirectory();
  DestinationDirectory(const DestinationDirectory&) = delete;
  DestinationDirectory& operator=(const DestinationDirectory&) = delete;
  // The directory (and a replacement not yet committed) go along.
  DestinationDirectory(DestinationDirectory&& other) noexcept;
  DestinationDirectory& operator=(DestinationDirectory&& other) noexcept;
  // The same opened directory (no replacement), for another entry that
  // goes into it; closed when the last sharer is.
  DestinationDirectory SharedCopy() const;

  // root: the restore path (a Windows path). below: the directories under
  // it, separated by backslashes or slashes (a trail byte is none); empty
  // or "." parts are passed over, a ".." part counts as a link. "" opens
  // the root itself. make: missing directories below the root are created
  // (mode 0777 less the umask); the root itself is never made here.
  // reuse: the run's descriptors (see DirectoryReuse), or null.
  DirectoryWalk Open(const char* root, const char* below, bool make, DirectoryReuse* reuse = nullptr);
  bool IsOpen() const { return fd_ >= 0; }
  // The opened directory is the directory the Windows path names (links
  // in that path followed), e.g. the folder of a save set's volumes.
  bool IsSameDirectoryAs(const char* windowsDirectory) const;

  // name: one component in the code page, no separators.
  EntryKind KindOf(const char* name) const;
  // Opens the regular file at name for reading, never through a link:
  // kInvalidFile when nothing, a link or no regular file stands there (or
  // it cannot be opened). *keptAttributes: its read-only, hidden and
  // system bits, as a backup reads them.
  FileHandle OpenExisting(const char* name, uint32_t* keptAttributes) const;

  // A new file for name in this directory, open for writing: unnamed, or
  // where the file system cannot make one, created exclusively with mode
  // 0600 under a temporary name; kInvalidFile on failure. One replacement
  // at a time. unnamedOnly: never a named one (kInvalidFile with
  // EOPNOTSUPP where the file could only be made under a name).
  FileHandle CreateReplacement(const char* name, bool unnamedOnly = false);
  // Mode 0666 less the umask, as a file created by name would get; the
  // attributes (read-only clears the write bits) are set after it.
  bool SetOrdinaryMode(FileHandle replacement) const;
  // The replacement's attributes through its descriptor, recorded (for the
  // archive state) under the name it is to take, not its temporary one.
  bool SetReplacementAttributes(FileHandle replacement, const char* name, uint32_t attributes) const;
  // The same in two steps: the mode and extended attribute, on any thread,
  // with the file's status in *st; then, in entry order, the record.
  bool SetReplacementBits(FileHandle replacement, uint32_t attributes, HostStat* st) const;
  bool RecordReplacementAttributes(const char* name, const HostStat& st, uint32_t attributes) const;
  // Gives the complete replacement the name, over what stands there, and
  // closes it. kCloseFailed: its close failed (a write error reported
  // late); kNameFailed: it could not take the name. On failure the
  // replacement is gone and what stood at the name stays.
  enum class Commit { kDone, kCloseFailed, kNameFailed };
  Commit CommitReplacement(const char* name, FileHandle replacement);
  // Removes the replacement after a failure, once the caller has closed
  // it; what stood at the name stays.
  void DiscardReplacement();

 private:
  using Opened = DestinationDirectoryOpened;
  void Close();
  // Links the unnamed replacement under a temporary name; false with errno.
  bool LinkTemporary(int fd);
  std::shared_ptr<Opened> dir_;
  int fd_ = -1;            // dir_'s descriptor, -1 when none is open
  std::string temporary_;  // the replacement's name in the directory, if it has one
  bool unnamed_ = false;   // the replacement has no name yet
};
