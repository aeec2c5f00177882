/*
 * Collects output bytes in one shared buffer and hands them to FileWrite when it fills up. Bytes
 * short of a full buffer wait there until the caller flushes. Once set, writeFailed survives later
 * successful flushes and is cleared by OutReset.
 */
#include "compression/output_buffer.h"

#include <cstring>

#include "shell/file_results.h"

OutputBufferState OutputBuffer;

void OutReset() {
  OutputBuffer.fill = 0;
  OutputBuffer.writeFailed = false;
}

bool OutWriteFailed() { return OutputBuffer.writeFailed; }

int OutFlush(FileHandle f) {
  OutputBufferState& o = OutputBuffer;
  if (o.fill <= 0) return 0;
  int32_t written = FileWrite(f, o.buffer, static_cast<uint32_t>(o.fill));
  if (written != o.fill) {
    o.writeFailed = true;
    return kFileWriteFailed;
  }
  o.fill = 0;
  return 0;
}

int OutByte(FileHandle f, int byte) {
  OutputBufferState& o = OutputBuffer;
  // A buffer left full by a failed flush takes nothing more until it is
  // written.
  if (o.fill >= kOutputBufferSize && OutFlush(f) != 0) return kFileWriteFailed;
  // The byte is already in the buffer if the flush below then fails.
  o.buffer[o.fill++] = static_cast<uint8_t>(byte);
  if (o.fill == kOutputBufferSize) return OutFlush(f);
  return 0;
}

int32_t OutBytes(FileHandle f, const void* data, int32_t length) {
  OutputBufferState& o = OutputBuffer;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  int32_t left = length;
  while (left > 0) {
    if (o.fill >= kOutputBufferSize && OutFlush(f) != 0) return -1;
    // With fill at 524,280 and 20 bytes to add, 8 go in, the full buffer is flushed and the other
    // 12 wait.
    int32_t room = kOutputBufferSize - o.fill;
    int32_t n = left < room ? left : room;
    std::memcpy(o.buffer + o.fill, p, static_cast<size_t>(n));
    o.fill += n;
    p += n;
    left -= n;
    if (o.fill == kOutputBufferSize && OutFlush(f) != 0) return -1;
  }
  return length;
}
