// The LZSS codec (method 1): a 4096-byte ring starting as zero bytes with
// the write position at 4078, matches of 3 to 18 bytes, a flag byte before
// every eight items (bit set = literal), match items as 12-bit ring
// position and 4-bit length minus 3. The encoder's choice of matches is
// fixed by its binary search trees, so one input always gives the same
// bytes.
//
// LzssEncode reads exactly sourceSize bytes through SrcRead/SrcByte (zero
// bytes stand in for what a shrunken source no longer holds, counted in
// LzssEncoder.paddedBytes) and writes through the output buffer. Result:
// bytes written, 0 for an empty source, -1 when a write failed, -2 when
// the user stopped the backup (message 2035 answered Yes).
//
// LzssDecode reads storedSize bytes with SaveSetByte (purpose 2), adds each
// to the check code (reset first; the caller reads CheckCodeValue), and
// writes at most size bytes through the output buffer, whatever the data
// say. Result: bytes output, 0 when storedSize is 0, -1 when the save set
// could not be read or the output not written, -3 when the user stopped
// the restore (message 2111 answered Yes).
//
// Both flush the output buffer before a normal return and report progress
// (SaveStatProgress / LoadStatProgress) at the start, at most once per item
// as each progress step is passed, and at the end.
//
// LzssEncodeBuffer / LzssDecodeBuffer run the same code on memory, without
// progress or stop questions (benchmarks, fuzzing, tests).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/file.h"
#include "savesets/save_set.h"
#include "shell/run_services.h"

constexpr int kLzssRingSize = 4096;
constexpr int kLzssLongest = 18;
constexpr int kLzssThreshold = 2;
constexpr int kLzssStart = kLzssRingSize - kLzssLongest;  // 4078
constexpr uint16_t kLzssNil = kLzssRingSize;             // 4096

// Tree links. Each ring position owns two child slots, left at 2p and right
// at 2p + 1; 4096 is the absorbing NIL node and 4097 + b the root for first
// byte b (only its right slot is used). A node's parent is kept as the slot
// that holds it, so relinking never asks which side it hangs on.
constexpr int kLzssNodes = kLzssRingSize + 257;
constexpr uint16_t kLzssNoSlot = 0xFFFF;  // the position is in no tree

struct LzssEncoderState {
  // Positions 0..4095 and a copy of 0..16 at 4096..4112; the rest pads
  // the word-wide comparisons.
  alignas(64) uint8_t ring[kLzssRingSize + kLzssLongest - 1 + 15];
  // Children apart from parents: a tree walk touches only these and the ring.
  alignas(64) uint16_t child[2 * kLzssNodes];
  uint16_t parentSlot[kLzssRingSize + 1];
  int32_t matchLength;
  int32_t matchPosition;
  uint8_t group[17];
  uint32_t groupLength;
  uint8_t flagMask;
  uint32_t paddedBytes;  // zero bytes read in place of a shrunken source
};

struct LzssDecoderState {
  uint8_t ring[kLzssRingSize];
  uint32_t writePosition;
  uint32_t flags;
  uint32_t storedLeft;
  uint32_t output;
};

extern LzssEncoderState LzssEncoder;
extern LzssDecoderState LzssDecoder;

int64_t LzssEncode(Window owner, FileHandle source, uint32_t sourceSize, FileHandle output,
                   uint32_t progressStep);
int64_t LzssDecode(FileHandle output, uint32_t storedSize, uint32_t size, uint32_t progressStep,
                   Window owner, const SaveSetSource& source);

// Appends the entry data of `size` bytes to *out; returns its length.
int64_t LzssEncodeBuffer(LzssEncoderState& state, const uint8_t* data, uint32_t size,
                         std::vector<uint8_t>* out);
// Decodes storedSize bytes, appending at most size bytes to *out (room for
// size bytes is taken at once; size must be below 2 GiB, else -1); *checkCode
// gets the check code of the stored bytes. Returns the bytes output.
int64_t LzssDecodeBuffer(LzssDecoderState& state, const uint8_t* data, uint32_t storedSize,
                         uint32_t size, std::vector<uint8_t>* out, uint16_t* checkCode);
