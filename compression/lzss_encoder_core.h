// The LZSS encoder over any byte source, group sink and run policy; lzss.cpp
// instantiates it for files and for memory. The trees are those of the
// format's definition, word-wide comparisons find the same first
// difference as a byte loop.
#pragma once
#include <cstdint>
#include <cstring>

#include "compression/lzss.h"

namespace lzss_internal {

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Index of the first of bytes 1..17 where a and b differ, or 18.
inline int FirstDifference(const uint8_t* a, const uint8_t* b) {
  uint64_t x = Load64(a + 1) ^ Load64(b + 1);
  if (x) return 1 + (__builtin_ctzll(x) >> 3);
  x = Load64(a + 9) ^ Load64(b + 9);
  if (x) return 9 + (__builtin_ctzll(x) >> 3);
  return a[17] != b[17] ? 17 : 18;
}

inline void InsertNode(LzssEncoderState& e, int r) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "FirstDifference needs little-endian");
  const uint8_t* ring = e.ring;
  const uint8_t* key = ring + r;
  LzssNode* nd = e.node;
  int p = kLzssRingSize + 1 + key[0];
  nd[r].child[0] = nd[r].child[1] = kLzssNil;
  int matchLength = 0;
  int matchPosition = e.matchPosition;
  int right = 1;
  for (;;) {
    uint16_t* link = &nd[p].child[right];
    int q = *link;
    if (q == kLzssNil) {
      *link = static_cast<uint16_t>(r);
      nd[r].parent = static_cast<uint16_t>(p);
      e.matchLength = matchLength;
      e.matchPosition = matchPosition;
      return;
    }
    p = q;
    const uint8_t* s = ring + p;
    int i = FirstDifference(key, s);
    if (i > matchLength) {
      matchPosition = p;
      matchLength = i;
      if (i >= kLzssLongest) break;
    }
    right = key[i] > s[i];
  }
  // A full-length match: r takes p's place and p leaves the tree.
  LzssNode& old = nd[p];
  nd[r] = old;
  nd[old.child[0]].parent = static_cast<uint16_t>(r);
  nd[old.child[1]].parent = static_cast<uint16_t>(r);
  LzssNode& up = nd[old.parent];
  if (up.child[1] == p)
    up.child[1] = static_cast<uint16_t>(r);
  else
    up.child[0] = static_cast<uint16_t>(r);
  old.parent = kLzssNil;
  e.matchLength = matchLength;
  e.matchPosition = matchPosition;
}

inline void DeleteNode(LzssEncoderState& e, int p) {
  LzssNode* nd = e.node;
  if (nd[p].parent == kLzssNil) return;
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
      nd[nd[q].parent].child[1] = nd[q].child[0];
      nd[nd[q].child[0]].parent = nd[q].parent;
      nd[q].child[0] = nd[p].child[0];
      nd[nd[p].child[0]].parent = static_cast<uint16_t>(q);
    }
    nd[q].child[1] = nd[p].child[1];
    nd[nd[p].child[1]].parent = static_cast<uint16_t>(q);
  }
  nd[q].parent = nd[p].parent;
  LzssNode& up = nd[nd[p].parent];
  if (up.child[1] == p)
    up.child[1] = static_cast<uint16_t>(q);
  else
    up.child[0] = static_cast<uint16_t>(q);
  nd[p].parent = kLzssNil;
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
  for (auto& n : e.node) n = LzssNode{{kLzssNil, kLzssNil}, kLzssNil};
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
