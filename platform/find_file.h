// Directory listings (FindFirstFileA / FindNextFileA / FindClose).
// Entries come sorted by their case-folded names in UTF-16 order, the
// order NTFS keeps, so that a save set never depends on readdir order. "*" matches any run,
// "?" one character (a double-byte character is one), case is ignored,
// and a final ".*" also matches names without a dot ("*.*" matches all).
// A symbolic link is listed with what it points to but flagged, so that a
// backup neither reads a linked file nor descends a linked directory (a
// file dialog may still offer a linked file). Names that
// cannot be taken (not representable in the code page, dangling links,
// FIFOs, sockets, devices) are returned too, with notTaken set, so that
// the caller can report them. "." and ".." are never listed.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/types.h"

enum class NotTaken : uint8_t {
  kNone = 0,
  kNameNotRepresentable,  // name shows the host name with '?' for what does not convert
  kNotRegularFile,        // FIFO, socket, device, dangling link
  kDirectoryLink,         // a symbolic link to a directory: listed, not descended
  kFileLink,              // a symbolic link to a regular file: listed, not read
};

struct FindData {
  uint32_t attributes;
  FileTime creationTime;
  FileTime lastAccessTime;
  FileTime lastWriteTime;
  uint32_t sizeHigh;
  uint32_t sizeLow;
  char name[kMaxPath];
  NotTaken notTaken;
};

// A directory kept open after its listing, so that its subdirectories are
// opened through it by name (never through a link put in their place) instead
// of by walking the full path again.
class OpenDirectory {
 public:
  explicit OpenDirectory(int fd) : fd_(fd) {}
  ~OpenDirectory();
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

class DirectoryListing {
 public:
  DirectoryListing();
  ~DirectoryListing();
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  // pattern: "DIR\MASK". False when the directory cannot be read or
  // nothing matches; Unreadable() then tells which.
  bool First(const char* pattern, FindData* out);
  // As First for a subdirectory of a directory listed before: pattern still
  // names it in full ("DIR\SUB\MASK"); it is opened as nameInParent (its
  // name as HostName() gave it) through parent, and a link found in its
  // place leaves it unreadable. A null parent opens it by its full path.
  bool FirstIn(const std::shared_ptr<OpenDirectory>& parent, const char* nameInParent, const char* pattern,
               FindData* out);
  // The host file name of the entry the last First or Next gave.
  const char* HostName() const;
  // The directory the listing reads, for listing its subdirectories through
  // it; null once the listing is closed (it stays open while held).
  const std::shared_ptr<OpenDirectory>& Directory() const { return directory_; }
  // The last First could not open or read the directory.
  bool Unreadable() const { return unreadable_; }
  // False when no entry is left; closes the listing then.
  bool Next(FindData* out);
  void Close();

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::shared_ptr<OpenDirectory> directory_;
  bool unreadable_ = false;
};

// The wildcard rules of the listings, on ANSI names.
bool WildcardMatch(const char* pattern, const char* name);
