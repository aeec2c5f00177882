// The LZSS encoder over any byte source, group sink and run policy; lzss.cpp
// instantiates it for files and for memory. The trees are those of the
// format's definition, word-wide comparisons find the same first
// difference as a byte loop.
#pragma once
#include <cstdint>
#include <cstring>

#include "compression/lzss.h"

namespace lzss_internal {

inline uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

inline uint32_t ChildrenOf(const LzssChildren& n) {
  uint32_t v;
  std::memcpy(&v, n.child, 4);
  return v;  // left in the low half, right in the high half
}

inline void InsertNode(LzssEncoderState& e, int r) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the word compare assumes little-endian");
  const uint8_t* ring = e.ring;
  const uint8_t* key = ring + r;
  LzssChildren* nd = e.children;
  uint16_t* up = e.parent;
  int p = kLzssRingSize + 1 + key[0];
  nd[r].child[0] = nd[r].child[1] = kLzssNil;
  // Bytes 1..16 as two big-endian words: comparing the words as numbers
  // compares the strings, and the leading zero bits of their XOR give the
  // first differing byte, exactly as a byte loop would find it.
  const uint64_t k1 = LoadBigEndian64(key + 1);
  const uint64_t k2 = LoadBigEndian64(key + 9);
  const uint8_t k17 = key[17];
  int matchLength = 0;
  int matchPosition = e.matchPosition;
  int right = 1;
  // Both children of the node come with one load, before the comparison
  // that chooses between them is done.
  uint32_t children = ChildrenOf(nd[p]);
  for (;;) {
    const int q = right ? static_cast<int>(children >> 16) : static_cast<int>(children & 0xFFFF);
    if (q == kLzssNil) {
      nd[p].child[right] = static_cast<uint16_t>(r);
      up[r] = static_cast<uint16_t>(p);
      e.matchLength = matchLength;
      e.matchPosition = matchPosition;
      return;
    }
    p = q;
    children = ChildrenOf(nd[p]);
    const uint8_t* s = ring + p;
    const uint64_t s1 = LoadBigEndian64(s + 1);
    const uint64_t s2 = LoadBigEndian64(s + 9);
    const uint64_t x1 = k1 ^ s1;
    const uint64_t x2 = k2 ^ s2;
    const bool first = x1 != 0;
    const uint64_t x = first ? x1 : x2;
    const uint64_t a = first ? k1 : k2;
    const uint64_t b = first ? s1 : s2;
    const int inWords = (first ? 1 : 9) + (__builtin_clzll(x | 1) >> 3);
    const int i = x ? inWords : (k17 != s[17] ? 17 : 18);
    right = x ? (a > b) : (k17 > s[17]);
    const bool longer = i > matchLength;
    matchPosition = longer ? p : matchPosition;
    matchLength = longer ? i : matchLength;
    if (matchLength >= kLzssLongest) break;
  }
  // A full-length match: r takes p's place and p leaves the tree.
  nd[r] = nd[p];
  up[r] = up[p];
  up[nd[p].child[0]] = static_cast<uint16_t>(r);
  up[nd[p].child[1]] = static_cast<uint16_t>(r);
  LzssChildren& above = nd[up[p]];
  if (above.child[1] == p)
    above.child[1] = static_cast<uint16_t>(r);
  else
    above.child[0] = static_cast<uint16_t>(r);
  up[p] = kLzssNil;
  e.matchLength = matchLength;
  e.matchPosition = matchPosition;
}

inline void DeleteNode(LzssEncoderState& e, int p) {
  LzssChildren* nd = e.children;
  uint16_t* up = e.parent;
  if (up[p] == kLzssNil) return;
  int q;
  if (nd[p].child[1] == kLzssNil) {
    q = nd[p].child[0];
  } else if (nd[p].child[0] == kLzssNil) {
    q = nd[p].child[1];
  } else {
    q = nd[p].child[0];
    if (nd[q].child[1] != kLzssNil) {
      do {
        q = nd[q].child[1];
      } while (nd[q].child[1] != kLzssNil);
      nd[up[q]].child[1] = nd[q].child[0];
      up[nd[q].child[0]] = up[q];
      nd[q].child[0] = nd[p].child[0];
      up[nd[p].child[0]] = static_cast<uint16_t>(q);
    }
    nd[q].child[1] = nd[p].child[1];
    up[nd[p].child[1]] = static_cast<uint16_t>(q);
  }
  up[q] = up[p];
  LzssChildren& above = nd[up[p]];
  if (above.child[1] == p)
    above.child[1] = static_cast<uint16_t>(q);
  else
    above.child[0] = static_cast<uint16_t>(q);
  up[p] = kLzssNil;
}

// Source: uint32_t ReadFirst(uint8_t* to, uint32_t n) delivers n bytes or
// fewer at the end; int Byte() gives 0..255 or -1 at the end.
// Sink: bool Put(const uint8_t* group, uint32_t n); bool Finish().
// Run: void Progress(uint32_t done, uint32_t total); bool Stop() answers
// whether the user stopped (and handles a No itself).
template <class Source, class Sink, class Run>
int64_t EncodeStream(LzssEncoderState& e, Source& src, Sink& out, Run& run, uint32_t sourceSize,
                     uint32_t progressStep) {
  constexpr int N = kLzssRingSize;
  constexpr int F = kLzssLongest;
  std::memset(e.ring, 0, sizeof e.ring);
  for (auto& n : e.children) n = LzssChildren{{kLzssNil, kLzssNil}};
  for (auto& n : e.parent) n = kLzssNil;
  e.matchLength = 0;
  e.matchPosition = 0;
  run.Progress(0, sourceSize);
  uint64_t nextMark = progressStep;
  e.group[0] = 0;
  e.groupLength = 1;
  e.flagMask = 1;
  int64_t total = 0;

  int s = 0;
  int r = kLzssStart;
  int len = static_cast<int>(src.ReadFirst(e.ring + r, F));
  uint64_t readTotal = static_cast<uint64_t>(len);
  if (len == 0) return 0;
  for (int i = 1; i <= F; ++i) InsertNode(e, r - i);
  InsertNode(e, r);

  uint8_t* ring = e.ring;
  do {
    if (e.matchLength > len) e.matchLength = len;
    if (e.matchLength <= kLzssThreshold) {
      e.matchLength = 1;
      e.group[0] |= e.flagMask;
      e.group[e.groupLength++] = ring[r];
    } else {
      e.group[e.groupLength++] = static_cast<uint8_t>(e.matchPosition);
      e.group[e.groupLength++] =
          static_cast<uint8_t>(((e.matchPosition >> 4) & 0xF0) | (e.matchLength - (kLzssThreshold + 1)));
    }
    e.flagMask = static_cast<uint8_t>(e.flagMask << 1);
    if (e.flagMask == 0) {
      if (!out.Put(e.group, e.groupLength)) return -1;
      total += e.groupLength;
      e.group[0] = 0;
      e.groupLength = 1;
      e.flagMask = 1;
    }
    int last = e.matchLength;
    int i = 0;
    for (; i < last; ++i) {
      int c = src.Byte();
      if (c < 0) break;
      DeleteNode(e, s);
      ring[s] = static_cast<uint8_t>(c);
      if (s < F - 1) ring[s + N] = static_cast<uint8_t>(c);
      s = (s + 1) & (N - 1);
      r = (r + 1) & (N - 1);
      InsertNode(e, r);
    }
    readTotal += static_cast<uint64_t>(i);
    if (nextMark < readTotal) {
      run.Progress(static_cast<uint32_t>(readTotal), sourceSize);
      nextMark += progressStep;
    }
    for (; i < last; ++i) {
      DeleteNode(e, s);
      s = (s + 1) & (N - 1);
      r = (r + 1) & (N - 1);
      if (--len) InsertNode(e, r);
    }
    if (run.Stop()) return -2;
  } while (len > 0);
  if (e.groupLength > 1) {
    if (!out.Put(e.group, e.groupLength)) return -1;
    total += e.groupLength;
  }
  run.Progress(sourceSize, sourceSize);
  if (!out.Finish()) return -1;
  return total;
}

}  // namespace lzss_internal
