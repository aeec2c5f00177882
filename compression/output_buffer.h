// The 524,288-byte output buffer through which the codecs and the restore
// write a file in large pieces. Every call names the output file; one
// stream's calls always name the same file. A write that fails or writes
// fewer bytes than asked is a failed write (1013); the waiting bytes then
// stay in the buffer until the next OutReset, and nothing is ever stored
// beyond the buffer's end.
#pragma once
#include <cstdint>

#include "platform/file.h"

constexpr int32_t kOutputBufferSize = 524288;

struct OutputBufferState {
  uint8_t buffer[kOutputBufferSize];
  int32_t fill;  // bytes waiting
  bool writeFailed;  // a write failed since the last OutReset
};

extern OutputBufferState OutputBuffer;

void OutReset();
// A write of this stream failed since the last OutReset (so a failed
// decoding can be told from a failed write).
bool OutWriteFailed();
// 0, or 1013. Flushes at once when the buffer becomes full.
int OutByte(FileHandle f, int byte);
// length, or -1 at the first failure.
int32_t OutBytes(FileHandle f, const void* data, int32_t length);
// 0, or 1013. Nothing waiting: 0 without a write call.
int OutFlush(FileHandle f);
