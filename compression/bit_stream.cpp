/*
 * Keeps the one process-wide bit writer and bit reader, and wraps the header's inline loops as
 * ordinary functions.
 */
#include "compression/bit_stream.h"
#include "shell/file_results.h"

BitWriterState BitWriter{0, 8, 0};
BitReaderState BitReader{0, 0, INT64_MAX};

void BitWriterReset() { BitWriter = BitWriterState{0, 8, 0}; }

void BitReaderReset(int64_t byteLimit) { BitReader = BitReaderState{0, 0, byteLimit}; }

int PutBits(FileHandle out, int count, uint32_t value) { return PutBitsInline(out, count, value); }

int PutFlagBit(FileHandle out, int bit) { return PutBitsInline(out, 1, bit ? 1u : 0u); }

int FinishBits(FileHandle out) {
  BitWriterState& w = BitWriter;
  if (w.freeBits >= 8) return 0;
  // The unused low bits are already zero: after the bits 101, current is 0xA0 with freeBits 5, and
  // 0xA0 goes out.
  if (OutByte(out, w.current) != 0) return kFileWriteFailed;
  ++w.bytesEmitted;
  w.current = 0;
  w.freeBits = 8;
  return 0;
}

int GetBit(const SaveSetSource& src) { return GetBitsInline(src, 1); }

int GetBits(const SaveSetSource& src, int count) { return GetBitsInline(src, count); }
