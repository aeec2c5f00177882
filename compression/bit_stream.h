// The bit writer and bit reader of the dictionary codec: codes of 1 to 16
// bits packed most significant bit first, each byte filled from bit 7 down.
// The writer hands every completed byte to the output buffer (OutByte) and
// reports a failed write as 1013; FinishBits completes a partly filled last
// byte with zero bits and writes nothing when the last byte is empty. The
// reader takes bytes from the save set (purpose 2, restore), adds each to
// the check code as it is fetched, and answers -1 once no further byte can
// be had: at the end of the stream, or when the byte limit given to
// BitReaderReset is used up.
#pragma once
#include <cstdint>

#include "compression/check_code.h"
#include "compression/output_buffer.h"
#include "platform/file.h"
#include "savesets/save_set.h"
#include "savesets/save_set_reader.h"
#include "shell/file_results.h"

struct BitWriterState {
  uint8_t current;        // bits collected so far, from bit 7 downward
  int32_t freeBits;       // 1 to 8; 8 when the current byte is empty
  uint64_t bytesEmitted;  // complete bytes handed to the output buffer
};

struct BitReaderState {
  uint8_t current;     // the byte being taken apart
  int32_t bitsLeft;    // unread bits of the current byte
  int64_t bytesLeft;   // bytes the reader may still fetch
};

extern BitWriterState BitWriter;
extern BitReaderState BitReader;

void BitWriterReset();
// The reader fetches at most byteLimit bytes (an entry's stored size).
void BitReaderReset(int64_t byteLimit = INT64_MAX);

// 0, or 1013. count 1 to 16: the low count bits of value.
int PutBits(FileHandle out, int count, uint32_t value);
// 0, or 1013. Any non-zero bit is a 1.
int PutFlagBit(FileHandle out, int bit);
// 0, or 1013.
int FinishBits(FileHandle out);

// 0 or 1, or -1 when no further byte can be had.
int GetBit(const SaveSetSource& src);
// count 1 to 16: the next count bits, first bit most significant, or -1.
int GetBits(const SaveSetSource& src, int count);

// The same operations for the codec's inner loops.
inline int PutBitsInline(FileHandle out, int count, uint32_t value) {
  BitWriterState& w = BitWriter;
  while (count >= w.freeBits) {
    count -= w.freeBits;
    uint32_t top = (value >> count) & ((1u << w.freeBits) - 1);
    if (OutByte(out, w.current | static_cast<uint8_t>(top)) != 0) return kFileWriteFailed;
    ++w.bytesEmitted;
    w.current = 0;
    w.freeBits = 8;
  }
  w.freeBits -= count;
  w.current |= static_cast<uint8_t>((value & ((1u << count) - 1)) << w.freeBits);
  return 0;
}

inline int GetBitsInline(const SaveSetSource& src, int count) {
  BitReaderState& r = BitReader;
  uint32_t v = 0;
  while (count > r.bitsLeft) {
    v = (v << r.bitsLeft) | (r.current & ((1u << r.bitsLeft) - 1));
    count -= r.bitsLeft;
    if (r.bytesLeft <= 0) return -1;
    int b = SaveSetByteInline(kPurposeRestore, src);
    if (b < 0) return -1;
    --r.bytesLeft;
    CheckCode.reg = CheckCodeStep(CheckCode.reg, static_cast<uint8_t>(b));
    r.current = static_cast<uint8_t>(b);
    r.bitsLeft = 8;
  }
  r.bitsLeft -= count;
  return static_cast<int>((v << count) | ((r.current >> r.bitsLeft) & ((1u << count) - 1)));
}
