// The dictionary of the dictionary codec and the steps both of its sides
// take on it. Codes 0 to 255 are the single bytes; codes 256 to 4095 are
// learnt strings of 2 to 100 bytes, each its parent's string followed by its
// last byte. The recency list holds every learnt code, newest first, and a
// code is always older than its parent, so the oldest code never has a
// child. Children are found through a table keyed by (parent, byte), which
// gives the same child as a walk of the parent's child list would (a
// parent has at most one child per byte).
//
// The steps, applied in the same order on both sides, keep the encoder's and
// the decoder's dictionaries identical:
// - DictStart: the fresh dictionary of every stream.
// - DictWalkStart / DictWalkStep: the encoder's match, one byte at a time;
//   every code on the match is used (moved to the newest end, shortest
//   prefix newest).
// - DictExpand: the decoder's string of a code, with the same use.
// - DictLearn: the previous string followed by every prefix of the current
//   one, up to 100 bytes, replacing the least recently used code once all
//   4096 codes are taken.
#pragma once
#include <cstdint>
#include <cstring>

constexpr int kDictCodes = 4096;
constexpr int kDictFirstString = 256;
constexpr int kDictLongest = 100;
constexpr uint16_t kDictNil = 4096;
constexpr int kDictChildSlots = 8192;  // twice the codes: short probes

struct DictState {
  uint8_t lastByte[kDictCodes + 1];
  uint8_t length[kDictCodes + 1];  // bytes of the code's string
  uint16_t parent[kDictCodes + 1];
  uint16_t newer[kDictCodes + 1];
  uint16_t older[kDictCodes + 1];
  uint16_t newest;
  uint16_t oldest;
  uint16_t nextCode;
  int32_t width;
  int32_t limit;
  // (parent << 8 | byte) << 12 | child per used slot, 0 when free; linear
  // probing, deletion by shifting back.
  uint32_t child[kDictChildSlots];
};

// The codec's one dictionary.
extern DictState Dict;

// The encoder's current match.
struct DictWalk {
  uint16_t code;
  uint16_t anchor;  // the codes newer than it are the match's own, in order
  uint32_t length;
  uint8_t bytes[kDictLongest];
};

void DictStart(DictState& d);

namespace dict_detail {

inline uint32_t ChildKey(uint32_t code, uint32_t byte) { return code << 8 | byte; }
inline uint32_t ChildHome(uint32_t key) { return (key * 0x9E3779B1u) >> 19; }
constexpr uint32_t kSlotMask = kDictChildSlots - 1;
static_assert(kDictChildSlots == 1 << 13, "ChildHome yields 13 bits");

inline void InsertChild(DictState& d, uint32_t key, uint16_t code) {
  uint32_t h = ChildHome(key);
  while (d.child[h] != 0) h = (h + 1) & kSlotMask;
  d.child[h] = key << 12 | code;
}

inline void EraseChild(DictState& d, uint32_t key) {
  uint32_t i = ChildHome(key);
  while (d.child[i] != 0 && (d.child[i] >> 12) != key) i = (i + 1) & kSlotMask;
  if (d.child[i] == 0) return;
  for (uint32_t j = (i + 1) & kSlotMask; d.child[j] != 0; j = (j + 1) & kSlotMask) {
    uint32_t home = ChildHome(d.child[j] >> 12);
    if (((j - home) & kSlotMask) >= ((j - i) & kSlotMask)) {
      d.child[i] = d.child[j];
      i = j;
    }
  }
  d.child[i] = 0;
}

inline void Unlink(DictState& d, uint16_t c) {
  uint16_t n = d.newer[c], o = d.older[c];
  if (n != kDictNil) d.older[n] = o; else d.newest = o;
  if (o != kDictNil) d.newer[o] = n; else d.oldest = n;
}

inline void LinkNewest(DictState& d, uint16_t c) {
  d.newer[c] = kDictNil;
  d.older[c] = d.newest;
  if (d.newest != kDictNil) d.newer[d.newest] = c; else d.oldest = c;
  d.newest = c;
}

inline void LinkNewerThan(DictState& d, uint16_t c, uint16_t a) {
  uint16_t n = d.newer[a];
  d.newer[c] = n;
  d.older[c] = a;
  d.newer[a] = c;
  if (n != kDictNil) d.older[n] = c; else d.newest = c;
}

inline void LinkOlderThan(DictState& d, uint16_t c, uint16_t a) {
  uint16_t o = d.older[a];
  d.older[c] = o;
  d.newer[c] = a;
  d.older[a] = c;
  if (o != kDictNil) d.newer[o] = c; else d.oldest = c;
}

// One code of the string being used, taken shortest prefix first.
inline void Use(DictState& d, uint16_t c, uint16_t& anchor) {
  if (c == anchor) {
    anchor = d.older[c];
    return;
  }
  Unlink(d, c);
  if (anchor == kDictNil) {
    // Every code so far was the list's own order: c goes to the old end.
    d.older[c] = kDictNil;
    d.newer[c] = d.oldest;
    if (d.oldest != kDictNil) d.older[d.oldest] = c; else d.newest = c;
    d.oldest = c;
  } else {
    LinkNewerThan(d, c, anchor);
  }
}

}  // namespace dict_detail

// The child of code with last byte b, or kDictNil.
inline uint16_t DictFindChild(const DictState& d, uint16_t code, uint8_t b) {
  const uint32_t key = dict_detail::ChildKey(code, b);
  for (uint32_t h = dict_detail::ChildHome(key);; h = (h + 1) & dict_detail::kSlotMask) {
    const uint32_t e = d.child[h];
    if (e == 0) return kDictNil;
    if ((e >> 12) == key) return static_cast<uint16_t>(e & 0xFFF);
  }
}

inline void DictWalkStart(const DictState& d, DictWalk& w, uint8_t first) {
  w.code = first;
  w.anchor = d.newest;
  w.length = 1;
  w.bytes[0] = first;
}

// Extends the match by b when the current code has that child (and uses
// the child); false, touching nothing, when it has none.
inline bool DictWalkStep(DictState& d, DictWalk& w, uint8_t b) {
  const uint16_t c = DictFindChild(d, w.code, b);
  if (c == kDictNil) return false;
  dict_detail::Use(d, c, w.anchor);
  w.code = c;
  w.bytes[w.length++] = b;
  return true;
}

// The code's string into out (room for 100 bytes), every code on it used;
// returns its length. code must be below nextCode.
inline uint32_t DictExpand(DictState& d, uint16_t code, uint8_t* out) {
  const uint32_t n = d.length[code];
  uint16_t path[kDictLongest];
  uint32_t k = 0;
  uint16_t c = code;
  for (uint32_t i = n; i > 1; --i) {
    out[i - 1] = d.lastByte[c];
    path[k++] = c;
    c = d.parent[c];
  }
  out[0] = static_cast<uint8_t>(c);
  uint16_t anchor = d.newest;
  while (k > 0) dict_detail::Use(d, path[--k], anchor);
  return n;
}

// Learns after a code: prev followed by every prefix of s (sLength bytes).
inline void DictLearn(DictState& d, uint16_t prev, const uint8_t* s, uint32_t sLength) {
  using namespace dict_detail;
  uint16_t x = prev;
  uint32_t i = 0;
  for (; i < sLength; ++i) {
    if (d.length[x] >= kDictLongest) return;
    const uint16_t y = DictFindChild(d, x, s[i]);
    if (y == kDictNil) break;
    x = y;
  }
  // From here on x is always a code just made: it has no children.
  for (; i < sLength; ++i) {
    if (d.length[x] >= kDictLongest) return;
    uint16_t y;
    if (d.nextCode < kDictCodes) {
      y = d.nextCode++;
    } else {
      if (x == d.oldest) return;
      y = d.oldest;
      Unlink(d, y);
      EraseChild(d, ChildKey(d.parent[y], d.lastByte[y]));
    }
    d.lastByte[y] = s[i];
    d.parent[y] = x;
    d.length[y] = static_cast<uint8_t>(d.length[x] + 1);
    InsertChild(d, ChildKey(x, s[i]), y);
    if (x < kDictFirstString) LinkNewest(d, y); else LinkOlderThan(d, y, x);
    x = y;
  }
}
