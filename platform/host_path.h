// Host-side path helpers for the platform layer's own use.
#pragma once
#include <string>

// Absolute (relative names are taken from the process's directory) and
// lexically normal: no "." or ".." components, no doubled or trailing
// slashes ("/" for the root).
std::string NormalHostPath(const std::string& path);
// The directory holding path ("/" for the root itself).
std::string HostParent(const std::string& path);
// A directory that has a file system mounted on it right now.
bool IsMountPoint(const std::string& dir);
// Creates the directory and its missing parents (mode 0700 for new ones).
bool MakeHostDirectories(const std::string& dir);
