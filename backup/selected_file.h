// One entry of the ordered list a backup writes.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

struct SelectedFile {
  uint32_t isDirectory;
  uint32_t storeOnly;
  uint32_t size;
  uint32_t storedSize;
  uint32_t attributes;
  uint16_t dosTime;
  uint16_t dosDate;
  FileTime creationTime;
  FileTime lastAccessTime;
  FileTime lastWriteTime;
  std::string path;  // ANSI; at most 259 bytes
};
