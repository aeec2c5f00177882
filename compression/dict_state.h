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
// Eight times the string codes: probes rarely pass a second slot.
constexpr int kDictChildSlotBits = 15;
constexpr int kDictChildSlots = 1 << kDictChildSlotBits;

// One code; the fields used together share a cache line.
struct DictNode {
  uint16_t parent;   // kDictNil for the single bytes
  uint8_t lastByte;  // the byte itself for the single bytes
  uint8_t length;    // bytes of the code's string
  uint16_t newer;    // neighbours in the recency list
  uint16_t older;
};
static_assert(sizeof(DictNode) == 8, "four nodes per 32 bytes");

struct DictState {
  DictNode node[kDictCodes + 1];
  uint16_t newest;
  uint16_t oldest;
  uint16_t nextCode;
  int32_t width;
  int32_t limit;
  // (parent << 8 | byte) << 12 | child per used slot, 0 when free; linear
  // probing, deletion by shifting back.
  uint32_t child[kDictChildSlots];
  uint16_t slotOf[kDictCodes + 1];  // where each string code's entry is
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
inline uint32_t ChildHome(uint32_t key) { return (key * 0x9E3779B1u) >> (32 - kDictChildSlotBits); }
constexpr uint32_t kSlotMask = kDictChildSlots - 1;

inline void InsertChild(DictState& d, uint32_t key, uint16_t code) {
  uint32_t h = ChildHome(key);
  while (d.child[h] != 0) h = (h + 1) & kSlotMask;
  d.child[h] = key << 12 | code;
  d.slotOf[code] = static_cast<uint16_t>(h);
}

inline void EraseChild(DictState& d, uint16_t code) {
  uint32_t i = d.slotOf[code];
  for (uint32_t j = (i + 1) & kSlotMask;; j = (j + 1) & kSlotMask) {
    const uint32_t e = d.child[j];
    if (e == 0) break;
    if (((j - ChildHome(e >> 12)) & kSlotMask) >= ((j - i) & kSlotMask)) {
      d.child[i] = e;
      d.slotOf[e & 0xFFF] = static_cast<uint16_t>(i);
      i = j;
    }
  }
  d.child[i] = 0;
}

// The NIL node absorbs the writes aimed past an end of the list.
inline void Unlink(DictState& d, uint16_t c) {
  const uint16_t n = d.node[c].newer, o = d.node[c].older;
  d.node[n].older = o;
  d.node[o].newer = n;
  if (n == kDictNil) d.newest = o;
  if (o == kDictNil) d.oldest = n;
}

inline void LinkNewest(DictState& d, uint16_t c) {
  d.node[c].newer = kDictNil;
  d.node[c].older = d.newest;
  d.node[d.newest].newer = c;
  if (d.newest == kDictNil) d.oldest = c;
  d.newest = c;
}

inline void LinkNewerThan(DictState& d, uint16_t c, uint16_t a) {
  const uint16_t n = d.node[a].newer;
  d.node[c].newer = n;
  d.node[c].older = a;
  d.node[a].newer = c;
  d.node[n].older = c;
  if (n == kDictNil) d.newest = c;
}

inline void LinkOlderThan(DictState& d, uint16_t c, uint16_t a) {
  const uint16_t o = d.node[a].older;
  d.node[c].older = o;
  d.node[c].newer = a;
  d.node[a].older = c;
  d.node[o].newer = c;
  if (o == kDictNil) d.oldest = c;
}

// One code of the string being used, taken shortest prefix first.
inline void Use(DictState& d, uint16_t c, uint16_t& anchor) {
  if (c == anchor) {
    anchor = d.node[c].older;
    return;
  }
  Unlink(d, c);
  if (anchor == kDictNil) {
    // Every code so far was the list's own order: c goes to the old end.
    d.node[c].older = kDictNil;
    d.node[c].newer = d.oldest;
    d.node[d.oldest].older = c;
    if (d.oldest == kDictNil) d.newest = c;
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
  const uint32_t n = d.node[code].length;
  uint16_t path[kDictLongest];
  uint32_t k = 0;
  uint16_t c = code;
  for (uint32_t i = n; i > 1; --i) {
    out[i - 1] = d.node[c].lastByte;
    path[k++] = c;
    c = d.node[c].parent;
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
  uint32_t length = d.node[x].length;  // of x's string
  uint32_t i = 0;
  for (; i < sLength; ++i) {
    if (length >= kDictLongest) return;
    const uint16_t y = DictFindChild(d, x, s[i]);
    if (y == kDictNil) break;
    x = y;
    ++length;
  }
  // From here on x is always a code just made: it has no children, so
  // nothing needs to be looked up. The strings end at 100 bytes.
  if (length >= kDictLongest) return;
  const uint32_t end = sLength - i > kDictLongest - length ? i + (kDictLongest - length) : sLength;
  for (; i < end && d.nextCode < kDictCodes; ++i) {
    const uint16_t y = d.nextCode++;
    d.node[y].lastByte = s[i];
    d.node[y].parent = x;
    d.node[y].length = static_cast<uint8_t>(++length);
    InsertChild(d, ChildKey(x, s[i]), y);
    if (x < kDictFirstString) LinkNewest(d, y); else LinkOlderThan(d, y, x);
    x = y;
  }
  // All codes taken: each new string takes the oldest code, a leaf.
  for (; i < end; ++i) {
    const uint16_t y = d.oldest;
    if (x == y) return;
    const uint16_t n = d.node[y].newer;
    d.oldest = n;
    d.node[n].older = kDictNil;
    // The next string's entry and the next code to give up.
    __builtin_prefetch(&d.child[ChildHome(ChildKey(y, i + 1 < end ? s[i + 1] : 0))]);
    __builtin_prefetch(&d.child[d.slotOf[n]]);
    EraseChild(d, y);
    d.node[y].lastByte = s[i];
    d.node[y].parent = x;
    d.node[y].length = static_cast<uint8_t>(++length);
    InsertChild(d, ChildKey(x, s[i]), y);
    if (x < kDictFirstString) LinkNewest(d, y); else LinkOlderThan(d, y, x);
    x = y;
  }
}
