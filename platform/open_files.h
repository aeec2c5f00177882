// For the platform layer's own use: a descriptor opened elsewhere in the
// layer becomes a file handle like one FileOpen returns.
#pragma once
#include <string>

#include "platform/file.h"

// fd: a regular file this process has just created exclusively (so it is
// empty and carries no extended attributes), open for reading and writing.
// hostPath names it for messages and for the fault seam.
FileHandle AdoptNewFile(int fd, std::string hostPath);
// The descriptor of an open handle, -1 for none.
int DescriptorOfFile(FileHandle f);
