// Windows paths: full paths, one current directory per drive, and the
// mapping to host paths through the drive table and the code page.
#pragma once
#include <cstdint>
#include <string>

// GetFullPathNameA: "X:" alone is drive X's current directory, "X:rel"
// is resolved against it, "\rel" against the current drive's root, "." and
// ".." lexically. Backslashes and forward slashes both separate. Names are
// not trimmed of trailing dots or spaces. Returns the length written, the
// size needed (including NUL) when out is too small, 0 on failure.
// filePart, when given, points at the last component inside out.
uint32_t GetFullPathName(const char* name, uint32_t size, char* out, char** filePart);

// The current directory of the current drive.
uint32_t GetCurrentDirectory(uint32_t size, char* out);
// Changes the current drive and that drive's current directory; the
// directory must exist. The process's own current directory never changes.
bool SetCurrentDirectory(const char* name);

// Windows path -> host path (UTF-8 or bytes as the code page says).
// False when the drive is not in the table or the name does not convert.
bool ToHostPath(const char* windowsPath, std::string* host);
// Host path (absolute or relative to the process's directory) -> Windows
// path through the drive whose directory is the longest prefix; false when
// no drive holds it, the name is not representable, or it is too long.
bool FromHostPath(const std::string& host, char* out, uint32_t size);

// Forgets every drive's current directory; the next call starts again
// from the process's own directory (after the drive table changed).
void ResetCurrentDirectories();
