/*
 * Converts FileInfo and BlockHead to and from their stored bytes, field by field at fixed offsets,
 * so the compiler's padding of the structs has no effect on the format. Each encoder and its
 * decoder must keep the same offsets, or existing save sets become unreadable. The FileInfo fields
 * fill bytes 0 to 39 without gaps.
 */
#include "savesets/file_info.h"

#include "platform/le_bytes.h"

void EncodeFileInfo(const FileInfo& info, uint8_t out[kFileInfoSize]) {
  PutU32(out + 0, info.attributes);
  PutU32(out + 4, info.size);
  PutU64(out + 8, info.creationTime);
  PutU64(out + 16, info.lastAccessTime);
  PutU64(out + 24, info.lastWriteTime);
  PutU16(out + 32, info.method);
  PutU16(out + 34, info.reserved);
  PutU32(out + 36, info.dataSize);
}

FileInfo DecodeFileInfo(const uint8_t in[kFileInfoSize]) {
  FileInfo info;
  info.attributes = GetU32(in + 0);
  info.size = GetU32(in + 4);
  info.creationTime = GetU64(in + 8);
  info.lastAccessTime = GetU64(in + 16);
  info.lastWriteTime = GetU64(in + 24);
  info.method = GetU16(in + 32);
  // Carried through unchanged, so decoding and encoding again gives the same bytes.
  info.reserved = GetU16(in + 34);
  info.dataSize = GetU32(in + 36);
  return info;
}

void EncodeBlockHead(const BlockHead& head, uint8_t out[kBlockHeadSize]) {
  PutU16(out + 0, head.id);
  PutU16(out + 2, head.nameLength);
}

BlockHead DecodeBlockHead(const uint8_t in[kBlockHeadSize]) {
  return BlockHead{GetU16(in + 0), GetU16(in + 2)};
}
