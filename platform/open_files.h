// For the platform layer's own use: a descriptor opened elsewhere in the
// layer becomes a file handle like one FileOpen returns.
#pragma once
#include <string>

#include "platform/file.h"

// fd: a regular file this process has just created exclusively (so it is
// empty and carries no extended attributes), open for reading and writing.
// hostPath names it for messages and for the fault seam.
FileHandle AdoptNewFile(int fd, std::string hostPath);
// FileOpen with OPEN_EXISTING of the entry `name` of the directory open
// as `directory` (an openat); hostPath names the file for messages and for
// the fault seam.
FileHandle FileOpenExistingAt(int directory, const char* name, std::string hostPath, uint32_t access,
                              uint32_t sharing, uint32_t flags);
// kInvalidFile, with LastError set to error.
FileHandle FailedOpen(int error);
// The descriptor of an open handle, -1 for none.
int DescriptorOfFile(FileHandle f);
