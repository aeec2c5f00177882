// The LZSS encoder over any byte source, group sink and run policy; lzss.cpp
// instantiates it for files and for memory. The trees are those of the
// format's definition, word-wide comparisons find the same first
// difference as a byte loop, and a string that repeats the last full-length
// match one position on skips the walk that would end at its twin.
#pragma once
#include <cstdint>
#include <cstring>

#include "compression/lzss_state.h"

namespace lzss_internal {

inline uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// Both child slots of node p in one load: left in the low half, right in
// the high half.
inline uint32_t ChildrenOf(const uint16_t* child, uint32_t p) {
  uint32_t v;
  std::memcpy(&v, child + 2 * static_cast<size_t>(p), 4);
  return v;
}

// A full-length match: r takes p's place and p leaves the tree. The next
// string may repeat the one after p's.
// r between its neighbours below and above (either may be NIL, whose
// entries take the writes and are never read).
inline void Link(LzssEncoderState& e, uint32_t below, uint32_t r, uint32_t above) {
  e.smaller[r] = static_cast<uint16_t>(below);
  e.larger[r] = static_cast<uint16_t>(above);
  e.larger[below] = static_cast<uint16_t>(r);
  e.smaller[above] = static_cast<uint16_t>(r);
}

inline void ReplaceNode(LzssEncoderState& e, uint32_t p, uint32_t r) {
  uint16_t* child = e.child;
  uint16_t* up = e.parentSlot;
  const uint32_t pc = ChildrenOf(child, p);
  std::memcpy(child + 2 * static_cast<size_t>(r), &pc, 4);
  up[pc & 0xFFFF] = static_cast<uint16_t>(2 * r);
  up[pc >> 16] = static_cast<uint16_t>(2 * r + 1);
  up[r] = up[p];
  child[up[p]] = static_cast<uint16_t>(r);
  up[p] = kLzssNoSlot;
  Link(e, e.smaller[p], r, e.larger[p]);
  e.repeatAt = (p + 1) & (kLzssRingSize - 1);
}

// Node indices are unsigned 32-bit values so that they serve as addresses
// without a sign extension on the walk's critical path. kKeepMatch: whether
// the caller reads the match; only the insertion before a coded position
// does, the others leave the match bookkeeping out of the walk.
template <bool kKeepMatch = true>
__attribute__((noinline)) void InsertNode(LzssEncoderState& e, uint32_t r) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the word compare assumes little-endian");
  const uint8_t* ring = e.ring;
  const uint8_t* key = ring + r;
  uint16_t* child = e.child;
  uint16_t* up = e.parentSlot;
  // The string after a full-length match's string: the last insertion's
  // 18 bytes equal those at repeatAt - 1, so this string and repeatAt's
  // agree in bytes 0..16. Where byte 17 agrees too and repeatAt is in the
  // tree, that node is the one node of the tree that holds this string,
  // where any walk would end: take its place without the walk.
  uint32_t p = e.repeatAt;
  if (up[p] != kLzssNoSlot && ring[p + 17] == key[17]) {
    if (kKeepMatch) {
      e.matchLength = kLzssLongest;
      e.matchPosition = static_cast<int32_t>(p);
    }
    ReplaceNode(e, p, r);
    return;
  }
  e.repeatAt = kLzssNoRepeat;
  p = kLzssRingSize + 1 + key[0];
  child[2 * r] = child[2 * r + 1] = kLzssNil;
  // Bytes 1..16 as two big-endian words: comparing the words as numbers
  // compares the strings, and the leading zero bits of their XOR give the
  // first differing byte, exactly as a byte loop would find it.
  const uint64_t k1 = LoadBigEndian64(key + 1);
  const uint64_t k2 = LoadBigEndian64(key + 9);
  const uint64_t k17 = key[17];
  uint32_t matchLength = 0;
  uint32_t matchPosition = static_cast<uint32_t>(e.matchPosition);
  uint32_t q = ChildrenOf(child, p) >> 16;
  if (q == kLzssNil) {
    child[2 * p + 1] = static_cast<uint16_t>(r);
    up[r] = static_cast<uint16_t>(2 * p + 1);
    e.smaller[r] = kLzssNil;
    e.larger[r] = kLzssNil;
    if (kKeepMatch) e.matchLength = 0;
    return;
  }
  p = q;
  // The children of node p and the first word of its string; both
  // children's children and words are loaded before p's comparison chooses
  // one of them, so that each step waits for one load, not for a load and
  // a comparison. A missing child is the NIL node, whose links and ring
  // bytes (4097 onward, in the padding) are there to be read.
  uint32_t cp = ChildrenOf(child, p);
  uint64_t bp = LoadBigEndian64(ring + p + 1);
  for (;;) {
    const uint32_t left = cp & 0xFFFF;
    const uint32_t right = cp >> 16;
    const uint32_t cRight = ChildrenOf(child, right);
    const uint64_t bRight = LoadBigEndian64(ring + right + 1);
    uint32_t next = left;
    uint32_t cNext = ChildrenOf(child, left);
    uint64_t bNext = LoadBigEndian64(ring + left + 1);
    // a and b: the first differing parts of key and node; base + the
    // equal leading bytes of a ^ b is the first differing position (the
    // 8-bit byte 17 has 7 leading zero bytes, so base 10 gives 17). Most
    // steps differ in the first word.
    uint64_t a = k1;
    uint64_t b = bp;
    uint32_t base = 1;
    if (__builtin_expect(a == b, 0)) {
      const uint8_t* s = ring + p;
      a = k2;
      b = LoadBigEndian64(s + 9);
      base = 9;
      if (a == b) {
        a = k17;
        b = s[17];
        base = 10;
        if (a == b) {
          matchLength = kLzssLongest;
          matchPosition = p;
          break;
        }
      }
    }
    if (kKeepMatch) {
      const uint32_t i = base + (static_cast<uint32_t>(__builtin_clzll(a ^ b)) >> 3);
      // Without a branch: whether a step finds a longer match is not
      // predictable.
      const uint32_t longer = 0u - static_cast<uint32_t>(i > matchLength);
      matchLength ^= (matchLength ^ i) & longer;
      matchPosition ^= (matchPosition ^ p) & longer;
    }
#if defined(__x86_64__)
    // The right child's values when a > b, by conditional moves: the side
    // a walk takes is a coin toss that a branch would mispredict.
    __asm__("cmpq %[b], %[a]\n\t"
            "cmova %[r], %[n]\n\t"
            "cmova %[cr], %[cn]\n\t"
            "cmova %[br], %[bn]"
            : [n] "+&r"(next), [cn] "+&r"(cNext), [bn] "+&r"(bNext)
            : [a] "r"(a), [b] "r"(b), [r] "r"(right), [cr] "r"(cRight), [br] "r"(bRight)
            : "cc");
#else
    if (a > b) {
      next = right;
      cNext = cRight;
      bNext = bRight;
    }
#endif
    if (next == kLzssNil) {
      const uint32_t slot = 2 * p + (a > b);
      child[slot] = static_cast<uint16_t>(r);
      up[r] = static_cast<uint16_t>(slot);
      // As p's right child r comes between p and p's larger neighbour, as
      // its left child between p's smaller neighbour and p.
      const uint32_t onRight = 0u - static_cast<uint32_t>(a > b);
      const uint32_t below = (p & onRight) | (e.smaller[p] & ~onRight);
      const uint32_t above = (e.larger[p] & onRight) | (p & ~onRight);
      Link(e, below, r, above);
      if (kKeepMatch) {
        e.matchLength = static_cast<int32_t>(matchLength);
        e.matchPosition = static_cast<int32_t>(matchPosition);
      }
      return;
    }
    p = next;
    cp = cNext;
    bp = bNext;
  }
  if (kKeepMatch) {
    e.matchLength = static_cast<int32_t>(matchLength);
    e.matchPosition = static_cast<int32_t>(matchPosition);
  }
  ReplaceNode(e, p, r);
}

// An insertion inside an item (coded false) or the last one before the next
// item (coded true).
inline void InsertNode(LzssEncoderState& e, uint32_t r, bool coded) {
  if (coded)
    InsertNode<true>(e, r);
  else
    InsertNode<false>(e, r);
}

// The strings of the F positions before r, nearest first, then r's: the
// trees at the start. Inserted backwards, a string is no repeat of the last
// one's successor, so no insertion here tries repeatAt.
inline void InsertFirst(LzssEncoderState& e, uint32_t r) {
  for (uint32_t i = 1; i <= kLzssLongest; ++i) {
    e.repeatAt = kLzssNoRepeat;
    InsertNode<false>(e, r - i);
  }
  e.repeatAt = kLzssNoRepeat;
  InsertNode(e, r);
}

// cell where use, else scratch, without a branch.
inline uint16_t* CellOr(bool use, uint16_t* cell, uint16_t* scratch) {
  const uintptr_t m = 0 - static_cast<uintptr_t>(use);
  const uintptr_t c = reinterpret_cast<uintptr_t>(cell);
  const uintptr_t s = reinterpret_cast<uintptr_t>(scratch);
  return reinterpret_cast<uint16_t*>(s ^ ((c ^ s) & m));
}

// Without a branch on the shape, which is a coin toss: with one child (or
// none) that one takes p's place; with two, p's smaller neighbour q (the
// rightmost node of its left subtree) does, and where q is not p's left
// child, q's left subtree takes q's old place. The writes a case does not
// make go to the NIL node's parent slot, which is never read.
inline void DeleteNode(LzssEncoderState& e, uint32_t p) {
  uint16_t* child = e.child;
  uint16_t* up = e.parentSlot;
  const uint32_t at = up[p];
  if (at == kLzssNoSlot) return;
  const uint32_t children = ChildrenOf(child, p);
  const uint32_t left = children & 0xFFFF;
  const uint32_t right = children >> 16;
  const uint32_t below = e.smaller[p];
  const uint32_t above = e.larger[p];
  e.larger[below] = static_cast<uint16_t>(above);
  e.smaller[above] = static_cast<uint16_t>(below);
  // Positions are below 4096 and NIL is 4096: bit 12 in either half marks
  // a missing child.
  const uint32_t oneMask = 0u - static_cast<uint32_t>((children & (kLzssNil | kLzssNil << 16)) != 0);
  const bool two = oneMask == 0;
  const uint32_t q = ((left ^ right ^ kLzssNil) & oneMask) | (below & ~oneMask);
  const bool deep = two & (below != left);
  uint16_t* scratch = up + kLzssNil;
  const uint32_t qLeft = child[2 * below];
  const uint32_t qAt = up[below];
  *CellOr(deep, child + qAt, scratch) = static_cast<uint16_t>(qLeft);
  *CellOr(deep, up + qLeft, scratch) = static_cast<uint16_t>(qAt);
  *CellOr(deep, child + 2 * below, scratch) = static_cast<uint16_t>(left);
  *CellOr(deep, up + left, scratch) = static_cast<uint16_t>(2 * below);
  *CellOr(two, child + 2 * below + 1, scratch) = static_cast<uint16_t>(right);
  *CellOr(two, up + right, scratch) = static_cast<uint16_t>(2 * below + 1);
  up[q] = static_cast<uint16_t>(at);
  child[at] = static_cast<uint16_t>(q);
  up[p] = kLzssNoSlot;
}

// Source: uint32_t ReadFirst(uint8_t* to, uint32_t n) delivers n bytes or
// fewer at the end; uint32_t Span(uint32_t n, const uint8_t** p) hands out
// up to n next bytes in place (0 when none are at hand that way); int
// Byte() gives the next byte, 0..255, or -1 at the end.
// Sink: bool Put(const uint8_t* group, uint32_t n); bool Finish().
// Run: void Progress(uint32_t done, uint32_t total); bool Stop() answers
// whether the user stopped (and handles a No itself).
template <class Source, class Sink, class Run>
int64_t EncodeStream(LzssEncoderState& e, Source& src, Sink& out, Run& run, uint32_t sourceSize,
                     uint32_t progressStep) {
  constexpr int N = kLzssRingSize;
  constexpr int F = kLzssLongest;
  std::memset(e.ring, 0, sizeof e.ring);
  for (auto& c : e.child) c = kLzssNil;
  for (auto& u : e.parentSlot) u = kLzssNoSlot;
  e.matchLength = 0;
  e.matchPosition = 0;
  run.Progress(0, sourceSize);
  uint64_t nextMark = progressStep;
  e.group[0] = 0;
  e.groupLength = 1;
  e.flagMask = 1;
  int64_t total = 0;

  uint32_t s = 0;
  uint32_t r = kLzssStart;
  int len = static_cast<int>(src.ReadFirst(e.ring + r, F));
  uint64_t readTotal = static_cast<uint64_t>(len);
  if (len == 0) return 0;
  InsertFirst(e, r);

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
    const int last = e.matchLength;
    int i = 0;
    auto take = [&](uint8_t c, bool coded) {
      DeleteNode(e, s);
      ring[s] = c;
      if (s < F - 1) ring[s + N] = c;
      s = (s + 1) & (N - 1);
      r = (r + 1) & (N - 1);
      InsertNode(e, r, coded);
    };
    // Whole spans straight from the source's buffer; byte by byte only
    // where a span ends.
    while (i < last) {
      const uint8_t* span;
      const uint32_t k = src.Span(static_cast<uint32_t>(last - i), &span);
      if (k == 0) {
        const int c = src.Byte();
        if (c < 0) break;
        take(static_cast<uint8_t>(c), i + 1 == last);
        ++i;
        continue;
      }
      for (uint32_t j = 0; j + 1 < k; ++j) take(span[j], false);
      take(span[k - 1], i + static_cast<int>(k) == last);
      i += static_cast<int>(k);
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
