// Where a stored name is restored to, and whether that place is allowed:
// a destination never lies outside the restore path, lexically or through
// a symbolic link on the way, and is never a volume of the save set read.
#pragma once
#include <cstdint>
#include <string>

#include "platform/destination_directory.h"
#include "savesets/save_set.h"
#include "shell/message_ids.h"

// The stored name from its fourth character (drive letter, colon and
// backslash dropped); empty for a name of three bytes or fewer ("C:").
const char* StoredNameRemainder(const char* storedName);

// The restore path, one backslash unless it ends in one, then the tail.
std::string JoinRestorePath(const char* restorePath, const char* tail);

// True when a component of the text (separated by \ or /) is "..".
// Lead-byte aware: a trail byte 0x5C inside a double-byte character is no
// separator.
bool HasDotDotComponent(const char* text);

// The tail's directories and its last component (lead-byte aware).
void SplitDestinationTail(const char* tail, std::string* directories, std::string* name);

// kMsgNone when the tail may be restored as far as its text goes, else the
// message of the refusal line: a name not valid in the current code page,
// a ".." component, or (for a file) no name at all.
MessageId RefusalOfTail(const char* tail, bool isFile);

// Opens the directory of a destination below the restore path. make: the
// restore path (MakePath) and the missing directories below it are made.
// kMsgNone, or kMsgRestoreOutside when a symbolic link stands on the way;
// *walk tells whether the directory is open.
// Within a DestinationReuseScope the walks share the run's descriptors.
MessageId OpenDestination(const char* restorePath, const std::string& directories, bool make,
                          DestinationDirectory* dir, DirectoryWalk* walk);

// For its life, on the thread that made it, the walks of OpenDestination
// keep the restore path's descriptor and reuse the last directory while
// the path still leads to it (DirectoryReuse).
class DestinationReuseScope {
 public:
  DestinationReuseScope();
  ~DestinationReuseScope();
  DestinationReuseScope(const DestinationReuseScope&) = delete;
  DestinationReuseScope& operator=(const DestinationReuseScope&) = delete;

 private:
  DirectoryReuse reuse_;
  DirectoryReuse* outer_;
};

// The name in the opened directory is a volume file of the save set being
// read (its folder, its base name and a volume extension).
bool IsVolumeOfSaveSet(const DestinationDirectory& dir, const char* name, const SaveSet& s);
