// Restore destinations reached by directory descriptors. The restore path
// is opened as the user named it; below it the directories are opened in
// one call that follows no symbolic link and cannot leave the root, or,
// where that call is not to be had or a directory is missing, one component
// at a time relative to its parent's descriptor, never through a symbolic
// link; so the directory that was checked is the directory that is written
// to. Nothing is kept between two walks: a directory swapped for
// a link after one entry is seen by the next.
//
// A restored file is written as a new file beside its name (created
// exclusively, mode 0600) and renamed over the name when it is complete, so
// what stood there (a link, a setuid file, a file with other names) is
// replaced, never written through, and kept whole when the entry fails.
#pragma once
#include <string>

#include "platform/file.h"

// Tests: false makes every walk go one component at a time, as where the
// kernel cannot walk a path without following links (the default: true).
void SetWholePathWalkForTesting(bool enabled);

enum class DirectoryWalk {
  kOpened,   // every component is a directory below the restore path
  kMissing,  // the restore path or a component does not exist (none was made)
  kLink,     // a component is a symbolic link: the destination may lie elsewhere
  kBlocked,  // a component is no directory, cannot be made or cannot be opened
};

// What stands at a name in an opened directory; links are not followed.
enum class EntryKind { kNothing, kFile, kSymbolicLink, kDirectory, kOther };

class DestinationDirectory {
 public:
  DestinationDirectory() = default;
  ~DestinationDirectory();
  DestinationDirectory(const DestinationDirectory&) = delete;
  DestinationDirectory& operator=(const DestinationDirectory&) = delete;
  // The directory (and a replacement not yet committed) go along.
  DestinationDirectory(DestinationDirectory&& other) noexcept;
  DestinationDirectory& operator=(DestinationDirectory&& other) noexcept;

  // root: the restore path (a Windows path). below: the directories under
  // it, separated by backslashes or slashes (a trail byte is none); empty
  // or "." parts are passed over, a ".." part counts as a link. "" opens
  // the root itself. make: missing directories below the root are created
  // (mode 0777 less the umask); the root itself is never made here.
  DirectoryWalk Open(const char* root, const char* below, bool make);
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

  // A new file beside name: created exclusively with mode 0600 under a
  // temporary name in this directory; kInvalidFile on failure.
  // One replacement at a time.
  FileHandle CreateReplacement(const char* name);
  // Mode 0666 less the umask, as a file created by name would get; the
  // attributes (read-only clears the write bits) are set after it.
  static bool SetOrdinaryMode(FileHandle replacement);
  // The replacement's attributes through its descriptor, recorded (for the
  // archive state) under the name it is to take, not its temporary one.
  bool SetReplacementAttributes(FileHandle replacement, const char* name, uint32_t attributes) const;
  // Renames the closed replacement over name; false when that failed, the
  // replacement then removed.
  bool CommitReplacement(const char* name);
  // Removes the replacement after a failure; what stood at the name stays.
  void DiscardReplacement();

 private:
  void Close();
  int fd_ = -1;
  std::string host_;       // the directory's host path, for messages and faults
  std::string temporary_;  // the replacement's name in the directory
};
