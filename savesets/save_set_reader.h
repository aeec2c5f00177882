// Reading a save set as one stream across its volume files: when a volume
// ends inside a read, the next volume is asked for and reading goes on.
// No operation here shows a message; failures go back to the run.
#pragma once
#include <cstdint>

#include "savesets/file_info.h"
#include "savesets/input_buffer.h"
#include "savesets/save_set.h"

// 0..255, or -1 when no further byte can be had.
int SaveSetByte(uint32_t purpose, const SaveSetSource& src);
// n, or -1 when the stream cannot deliver n bytes.
int32_t SaveSetRead(uint32_t purpose, void* destination, int32_t n, const SaveSetSource& src);
// The 2-byte check code stored after an entry's data (little-endian);
// false when it cannot be read whole.
bool ReadStoredCode(uint32_t purpose, const SaveSetSource& src, uint16_t* code);
// 1, or 2 when a following volume was not opened or the move failed.
// Only while ReadBuffered is 0.
int SaveSetSkip(uint32_t purpose, int64_t n, const SaveSetSource& src);
// 1 when 8 bytes were read and the second is 0x02, else 2.
int ReadHeaderBlock(uint32_t purpose, const SaveSetSource& src);
// 1 when 4 bytes were read, else 2.
int ReadBlockHead(uint32_t purpose, BlockHead* head, const SaveSetSource& src);
// The name of a block (low 16 bits of nameLength bytes) into name (260
// bytes): 1 when read whole and its last byte is NUL, else 2. A length of
// 0 or over 260 is refused without reading; name is never overrun and is
// always NUL-terminated. damaged, when given, tells a refused name (a
// damaged save set, message 2042) from a stream that ended.
int ReadBlockName(uint32_t purpose, char* name, uint32_t nameLength, const SaveSetSource& src,
                  bool* damaged = nullptr);
// 1 when the name (as ReadBlockName) and the 40-byte FileInfo were read
// whole, else 2; damaged as for ReadBlockName.
int ReadFileEntry(uint32_t purpose, FileInfo* info, char* name, uint32_t nameLength,
                  const SaveSetSource& src, bool* damaged = nullptr);

// SaveSetByte without a call while the input buffer's current fill lasts.
inline int SaveSetByteInline(uint32_t purpose, const SaveSetSource& src) {
  if (ReadBuffered) {
    InputBufferState& b = InputBuffer;
    if (b.filled && (b.lastFill ? b.pos < b.count : b.pos + 1 < b.count)) return b.buffer[b.pos++];
  }
  return SaveSetByte(purpose, src);
}
