// The 40-byte file information of a file block, and the block ids.
#pragma once
#include <cstdint>

#include "platform/types.h"

constexpr uint16_t kHeaderBlockId = 0x0200;
constexpr uint16_t kFileBlockId = 0x1000;
constexpr uint16_t kDirBlockId = 0x2000;
constexpr uint16_t kEndBlockId = 0xFFFF;

constexpr int kFileInfoSize = 40;
constexpr int kBlockHeadSize = 4;
constexpr int kHeaderBlockSize = 8;

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodLzss = 1;
constexpr uint16_t kMethodDict = 2;

struct FileInfo {
  uint32_t attributes;
  uint32_t size;
  FileTime creationTime;
  FileTime lastAccessTime;
  FileTime lastWriteTime;
  uint16_t method;
  uint16_t reserved;
  uint32_t dataSize;
};
static_assert(sizeof(FileInfo) == kFileInfoSize);

struct BlockHead {
  uint16_t id;
  uint16_t nameLength;  // including the NUL; 0 for the end block
};
static_assert(sizeof(BlockHead) == kBlockHeadSize);

// A name length a reader accepts: 1..260 (the name's buffer), NUL counted.
inline bool ValidNameLength(uint32_t length) { return length >= 1 && length <= kMaxPath; }

// Little-endian, field by field.
void EncodeFileInfo(const FileInfo& info, uint8_t out[kFileInfoSize]);
FileInfo DecodeFileInfo(const uint8_t in[kFileInfoSize]);
void EncodeBlockHead(const BlockHead& head, uint8_t out[kBlockHeadSize]);
BlockHead DecodeBlockHead(const uint8_t in[kBlockHeadSize]);
