#include "savesets/file_info.h"

namespace {

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

void EncodeFileInfo(const FileInfo& info, uint8_t out[kFileInfoSize]) {
  Put32(out + 0, info.attributes);
  Put32(out + 4, info.size);
  Put64(out + 8, info.creationTime);
  Put64(out + 16, info.lastAccessTime);
  Put64(out + 24, info.lastWriteTime);
  Put16(out + 32, info.method);
  Put16(out + 34, info.reserved);
  Put32(out + 36, info.dataSize);
}

FileInfo DecodeFileInfo(const uint8_t in[kFileInfoSize]) {
  FileInfo info;
  info.attributes = Get32(in + 0);
  info.size = Get32(in + 4);
  info.creationTime = Get64(in + 8);
  info.lastAccessTime = Get64(in + 16);
  info.lastWriteTime = Get64(in + 24);
  info.method = Get16(in + 32);
  info.reserved = Get16(in + 34);
  info.dataSize = Get32(in + 36);
  return info;
}

void EncodeBlockHead(const BlockHead& head, uint8_t out[kBlockHeadSize]) {
  Put16(out + 0, head.id);
  Put16(out + 2, head.nameLength);
}

BlockHead DecodeBlockHead(const uint8_t in[kBlockHeadSize]) {
  return BlockHead{Get16(in + 0), Get16(in + 2)};
}
