// File times as FILETIME values from statx: creation is the birth time
// where the file system records one, else the last-write time.
#pragma once
#include <sys/stat.h>

#include <cstdint>

#include "platform/types.h"

struct StatTimes {
  FileTime creation;
  FileTime lastAccess;
  FileTime lastWrite;
};

struct HostStat {
  uint32_t mode;
  uint64_t size;
  uint64_t device;
  uint64_t inode;
  int64_t mtimeNanoseconds;  // since 1970
  StatTimes times;
};

bool StatTimesOfDescriptor(int fd, StatTimes* out);
// dirfd and name as for statx; follow: through a final symbolic link.
bool HostStatAt(int dirfd, const char* name, bool follow, HostStat* out);
