// The 524,288-byte input buffer through which the encoders read a source
// file and the restore and test runs read a save set. Every byte of the
// file is handed out once, in order, by any mix of SrcByte and SrcRead.
#pragma once
#include <cstdint>

#include "platform/file.h"

constexpr int32_t kInputBufferSize = 524288;

struct InputBufferState {
  uint8_t buffer[kInputBufferSize];
  int32_t count;   // bytes of the last fill; -1 when it failed
  int32_t pos;     // next byte to hand out
  int32_t filled;  // 1 while the buffer holds a fill not used up
  int32_t lastFill;  // 1 when the last fill was short: the file ends in it
};

extern InputBufferState InputBuffer;
// 1: save-set reads go through the input buffer; 0: straight from the file.
extern int32_t ReadBuffered;

void SrcReset();
// 0..255, or -1 when the file has ended.
int SrcByte(FileHandle f);
// Bytes copied: n, or fewer when the file ends.
int32_t SrcRead(FileHandle f, void* destination, int32_t n);

// SrcByte without a call while the current fill lasts.
inline int SrcByteInline(FileHandle f) {
  InputBufferState& b = InputBuffer;
  if (b.filled && (b.lastFill ? b.pos < b.count : b.pos + 1 < b.count)) return b.buffer[b.pos++];
  return SrcByte(f);
}
