// Where a stored name is restored to, and whether that place is allowed:
// a destination never lies outside the restore path, lexically or through
// a symbolic link of a directory that already exists on the way.
#pragma once
#include <cstdint>
#include <string>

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

// Refusal reasons (the information lines' messages), kMsgNone = allowed.
// The destination is resolved lexically and then on the host, following
// symbolic links of the directories that exist; it must lie inside the
// restore path. isDirectory: the destination itself is a directory to be
// made (it may equal the restore path).
MessageId CheckRestoreDestination(const char* restorePath, const std::string& destination,
                                  bool isDirectory);

// Forgets the directories already checked and made (a new run starts).
void ResetDestinationCache();

// What stands at a destination now (links are not followed). A file with
// more than one name may be shared with a place outside the restore path.
enum class DestinationKind { kNothing, kSymbolicLink, kSharedFile, kOther };
DestinationKind DestinationKindOf(const char* windowsPath);
// Removes the name (not what it shares); false when that failed.
bool RemoveDestinationName(const char* windowsPath);

// MakePath(1, destination), skipped when the destination's directory is the
// one made last in this run.
void MakeDestinationDirectory(const std::string& destination);
