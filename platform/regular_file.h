// open(2) for the files the platform layer reads and writes itself (the
// archive state, settings, journals, locks): what stands at the name is
// opened without blocking and must be a regular file, so a FIFO or a
// device put in its place never hangs a run.
#pragma once
#include <sys/types.h>

#include <string>

// open(path, flags | O_NONBLOCK | O_CLOEXEC, mode), then refused unless it
// is a regular file (EISDIR for a directory, EACCES for anything else);
// O_NONBLOCK is cleared again. The descriptor, or -1 with errno.
int OpenRegularFile(const char* path, int flags, mode_t mode = 0);
// The whole regular file at path; false (errno set) when it cannot be
// opened or read.
bool ReadRegularFile(const std::string& path, std::string* bytes);
