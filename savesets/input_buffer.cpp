/*
 * Hands out a file's bytes from one process-wide buffer that is refilled when it is used up. A
 * fill shorter than the buffer, or a failed one, marks the end, and from then on the file is not
 * read again until SrcReset, which must therefore come before another file is read.
 */
#include "savesets/input_buffer.h"

#include <cstring>

InputBufferState InputBuffer;
int32_t ReadBuffered = 0;

namespace {

void Fill(FileHandle f) {
  InputBufferState& b = InputBuffer;
  b.count = FileRead(f, b.buffer, kInputBufferSize);
  b.pos = 0;
  b.filled = 1;
  b.lastFill = b.count == kInputBufferSize ? 0 : 1;
}

}  // namespace

void SrcReset() {
  InputBufferState& b = InputBuffer;
  b.filled = 0;
  b.lastFill = 0;
  b.count = 0;
  b.pos = 0;
}

int SrcByte(FileHandle f) {
  InputBufferState& b = InputBuffer;
  if (!b.filled) Fill(f);
  if (!b.lastFill) {
    int c = b.buffer[b.pos++];
    // Dropping the used-up fill here makes the next call read on; a file of exactly 524,288 bytes
    // ends with an empty second fill.
    if (b.pos >= b.count) SrcReset();
    return c;
  }
  if (b.count > 0 && b.pos < b.count) return b.buffer[b.pos++];
  return -1;
}

int32_t SrcRead(FileHandle f, void* destination, int32_t n) {
  InputBufferState& b = InputBuffer;
  uint8_t* d = static_cast<uint8_t*>(destination);
  if (n <= 0) return 0;
  int32_t total = 0;
  if (!b.filled) Fill(f);
  while (!b.lastFill && b.count - b.pos < n) {
    int32_t rest = b.count - b.pos;
    std::memcpy(d, b.buffer + b.pos, static_cast<size_t>(rest));
    d += rest;
    n -= rest;
    total += rest;
    SrcReset();
    Fill(f);
  }
  if (!b.lastFill) {
    std::memcpy(d, b.buffer + b.pos, static_cast<size_t>(n));
    b.pos += n;
    total += n;
    if (b.pos >= b.count) SrcReset();
    return total;
  }
  int32_t left = b.count > b.pos ? b.count - b.pos : 0;
  int32_t take = n < left ? n : left;
  if (take > 0) {
    std::memcpy(d, b.buffer + b.pos, static_cast<size_t>(take));
    b.pos += take;
    total += take;
  }
  return total;
}
