// The files of a backup's source tree, opened beneath the source directory
// through directory descriptors: every directory between the source
// directory and a file is reached through its parent without following a
// link, so a directory replaced by a link after the listing is never
// followed, whatever the depth. The source directory itself is opened by
// its path once, a link there followed (the user named it).
#pragma once
#include <memory>
#include <string>

#include "platform/file.h"

class SourceTree {
 public:
  // rootPath: the source directory's full Windows path, with or without
  // its trailing backslash. Opened at once; Ready() tells how it went.
  explicit SourceTree(const char* rootPath);
  ~SourceTree();
  SourceTree(const SourceTree&) = delete;
  SourceTree& operator=(const SourceTree&) = delete;

  bool Ready() const { return fd_ >= 0; }

 private:
  friend class SourceCursor;
  int fd_ = -1;
  int error_ = 0;     // why the open failed
  std::string host_;  // the root's host path, with its trailing slash
};

// One thread's way into a tree: the directory of the last file opened
// stays open while the next file lies in the same directory, so the files
// of one directory cost one open each. Not shared between threads.
// The directory at relative (components separated by '/') beneath the
// directory open as root, opened one component at a time, none of them a
// link (what the cursor does where the kernel lacks openat2); -1 with
// errno, ELOOP for a link, on failure. Exposed for tests.
int OpenBeneathByComponents(int root, const std::string& relative);

class SourceCursor {
 public:
  // A null tree: each path is opened beneath the root of its own drive.
  explicit SourceCursor(std::shared_ptr<const SourceTree> tree);
  ~SourceCursor();
  SourceCursor(const SourceCursor&) = delete;
  SourceCursor& operator=(const SourceCursor&) = delete;

  // FileOpen(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, flags)
  // for a file beneath the tree's root, with FILE_FLAG_NO_FOLLOW always.
  // kInvalidFile on failure, LastError ELOOP when the file or a directory
  // on its way is a symbolic link now, EXDEV when the path does not lie
  // beneath the root.
  FileHandle OpenFile(const char* path, uint32_t flags);
  // Closes the directory kept open (it is reopened when next needed).
  void Forget();

 private:
  // 0, or the error opening the directory gave.
  int EnterDirectory(const std::string& relative);

  // The host form of path, from the last one's directory where path is a
  // plain name in that same directory.
  bool HostFormOf(const char* path, std::string* host);

  std::shared_ptr<const SourceTree> tree_;
  int dirFd_ = -1;         // the directory of the last file, or -1
  std::string directory_;  // its host path relative to the root, "" for the root
  // The Windows directory of the last path (up to its last separator) and
  // its normal host form with a trailing slash; empty when unknown.
  std::string windowsDirectory_;
  std::string hostDirectory_;
};
