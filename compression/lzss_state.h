// The LZSS format (method 1): a 4096-byte ring starting as zero bytes with
// the write position at 4078, matches of 3 to 18 bytes, a flag byte before
// every eight items (bit set = literal), match items as 12-bit ring
// position and 4-bit length minus 3. The encoder's choice of matches is
// fixed by its binary search trees, so one input always gives the same
// bytes. This is the codec's format core: its constants and the plain
// state of the encoder and the decoder, without I/O.
#pragma once
#include <cstdint>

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
// No position to try for a repeat; its parent slot is never written and
// stays kLzssNoSlot.
constexpr uint32_t kLzssNoRepeat = kLzssRingSize + 1;

struct LzssEncoderState {
  // Positions 0..4095 and a copy of 0..16 at 4096..4112; the rest pads
  // the word-wide comparisons.
  alignas(64) uint8_t ring[kLzssRingSize + kLzssLongest - 1 + 15];
  // Children apart from parents: a tree walk touches only these and the ring.
  alignas(64) uint16_t child[2 * kLzssNodes];
  // Positions, the NIL node and kLzssNoRepeat.
  uint16_t parentSlot[kLzssRingSize + 2];
  // The position after the last full-length match's node when the last
  // insertion ended in one, else kLzssNoRepeat: where the next string is
  // tried first.
  uint32_t repeatAt;
  // Each tree's nodes in the order of their strings: the node with the
  // next smaller and the next larger string (NIL at the ends), so that a
  // deletion finds its replacement without a walk. Entry NIL takes writes.
  uint16_t smaller[kLzssRingSize + 1];
  uint16_t larger[kLzssRingSize + 1];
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
