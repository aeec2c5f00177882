// The dictionary of the dictionary codec and the steps both of its sides
// take on it. Codes 0 to 255 are the single bytes; codes 256 to 4095 are
// learnt strings of 2 to 100 bytes, each its parent's string followed by its
// last byte. The recency list holds every learnt code, newest first, and a
// code is always older than its parent, so the oldest code never has a
// child. A parent has at most one child per byte: the children of a single
// byte are found in a table by (byte, byte), those of a string in its child
// list.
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

// One code; the fields used together share a cache line.
struct DictNode {
  uint16_t parent;   // kDictNil for the single bytes
  uint8_t lastByte;  // the byte itself for the single bytes
  uint8_t length;    // bytes of the code's string
  uint16_t newer;    // neighbours in the recency list
  uint16_t older;
  uint16_t firstChild;  // child list of a string code, newest first
  uint16_t nextSibling;
  uint16_t prevSibling;
  uint16_t unused;
};
static_assert(sizeof(DictNode) == 16, "four nodes per cache line");

struct DictState {
  DictNode node[kDictCodes + 1];
  uint16_t newest;
  uint16_t oldest;
  uint16_t nextCode;
  int32_t width;
  int32_t limit;
  // The child of single byte a with last byte b at a * 256 + b; 0: none.
  uint16_t byteChild[256 * 256];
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

inline void InsertChild(DictState& d, uint16_t x, uint8_t b, uint16_t y) {
  if (x < kDictFirstString) {
    d.byteChild[x << 8 | b] = y;
    return;
  }
  const uint16_t first = d.node[x].firstChild;
  d.node[y].nextSibling = first;
  d.node[y].prevSibling = kDictNil;
  d.node[first].prevSibling = y;
  d.node[x].firstChild = y;
}

// y has no children.
inline void EraseChild(DictState& d, uint16_t y) {
  const DictNode& n = d.node[y];
  if (n.parent < kDictFirstString) {
    d.byteChild[n.parent << 8 | n.lastByte] = 0;
    return;
  }
  d.node[n.nextSibling].prevSibling = n.prevSibling;
  if (n.prevSibling == kDictNil) d.node[n.parent].firstChild = n.nextSibling;
  else d.node[n.prevSibling].nextSibling = n.nextSibling;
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

// The codes of a string's prefixes of two bytes or more, path[k - 1] the
// shortest and path[0] the string's own: afterwards they are the newest
// codes, shortest first, and all other codes keep their order. Those
// already in place stay; the others are taken out and put back as one run.
inline void UsePath(DictState& d, const uint16_t* path, uint32_t k) {
  DictNode* const node = d.node;
  uint16_t before = kDictNil;  // the last code already in place
  for (uint16_t a = d.newest; k > 0 && path[k - 1] == a; a = node[a].older) {
    before = a;
    --k;
  }
  if (k == 0) return;
  for (uint32_t j = k; j > 0; --j) Unlink(d, path[j - 1]);
  const uint16_t after = before == kDictNil ? d.newest : node[before].older;
  uint16_t last = before;
  for (uint32_t j = k; j > 0; --j) {
    const uint16_t c = path[j - 1];
    node[c].newer = last;
    node[last].older = c;
    last = c;
  }
  if (before == kDictNil) d.newest = path[k - 1];
  node[last].older = after;
  node[after].newer = last;
  if (after == kDictNil) d.oldest = last;
}

}  // namespace dict_detail

// The child of code with last byte b, or kDictNil.
inline uint16_t DictFindChild(const DictState& d, uint16_t code, uint8_t b) {
  if (code < kDictFirstString) {
    const uint16_t c = d.byteChild[code << 8 | b];
    return c ? c : kDictNil;
  }
  uint16_t c = d.node[code].firstChild;
  while (c != kDictNil && d.node[c].lastByte != b) c = d.node[c].nextSibling;
  return c;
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
  dict_detail::UsePath(d, path, k);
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
    d.node[y].firstChild = kDictNil;
    InsertChild(d, x, s[i], y);
    if (x < kDictFirstString) LinkNewest(d, y); else LinkOlderThan(d, y, x);
    x = y;
  }
  // All codes taken: each new string takes the oldest code, a leaf. The
  // list ends stay in locals (stores to the nodes would make the compiler
  // reload them).
  DictNode* const node = d.node;
  uint16_t oldest = d.oldest;
  for (; i < end; ++i) {
    const uint16_t y = oldest;
    if (x == y) break;
    DictNode& ny = node[y];
    oldest = ny.newer;
    node[oldest].older = kDictNil;
    if (ny.parent < kDictFirstString) {
      d.byteChild[ny.parent << 8 | ny.lastByte] = 0;
    } else {
      node[ny.nextSibling].prevSibling = ny.prevSibling;
      if (ny.prevSibling == kDictNil) node[ny.parent].firstChild = ny.nextSibling;
      else node[ny.prevSibling].nextSibling = ny.nextSibling;
    }
    const uint8_t b = s[i];
    ny.lastByte = b;
    ny.parent = x;
    ny.length = static_cast<uint8_t>(++length);
    ny.firstChild = kDictNil;
    if (x < kDictFirstString) {
      d.byteChild[x << 8 | b] = y;
      const uint16_t newest = d.newest;
      ny.newer = kDictNil;
      ny.older = newest;
      node[newest].newer = y;
      d.newest = y;
    } else {
      DictNode& nx = node[x];
      ny.nextSibling = nx.firstChild;
      ny.prevSibling = kDictNil;
      node[nx.firstChild].prevSibling = y;
      nx.firstChild = y;
      const uint16_t o = nx.older;
      ny.older = o;
      ny.newer = x;
      nx.older = y;
      node[o].newer = y;
      if (o == kDictNil) oldest = y;
    }
    x = y;
  }
  d.oldest = oldest;
}
