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
#include <cstddef>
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
  // The child list of a string code, newest first: link[0] is the first
  // child, link[1] the next sibling (0 for a child of a single byte, which
  // is found in byteChild). from is where the link that holds this code
  // lies, as a byte offset in the DictState (DictLinkAt), so that taking a
  // code out is the same two stores wherever it hangs.
  uint16_t link[2];
  uint32_t from;
};
static_assert(sizeof(DictNode) == 16, "four nodes per cache line");

// The recency list is closed into a ring through the NIL node: its older
// link is the newest code and its newer link the oldest (NIL both when the
// list is empty), so no step needs to test for an end of the list.
struct DictState {
  DictNode node[kDictCodes + 1];
  uint16_t nextCode;
  int32_t width;
  int32_t limit;
  // The child of single byte a with last byte b at a * 256 + b; 0: none.
  uint16_t byteChild[256 * 256];
  // Set up whole once; from then on DictStart undoes only what the last
  // stream changed.
  bool started = false;
};

// The codec's one dictionary.
extern DictState Dict;

inline uint16_t DictNewest(const DictState& d) { return d.node[kDictNil].older; }
inline uint16_t DictOldest(const DictState& d) { return d.node[kDictNil].newer; }

// The encoder's current match.
struct DictWalk {
  uint16_t code;
  uint16_t anchor;  // the codes newer than it are the match's own, in order
  uint32_t length;
  uint8_t bytes[kDictLongest];
};

// The fresh dictionary. A state that has been started before is reset by
// what its learnt codes name, not cleared whole: a short stream leaves
// little to undo.
void DictStart(DictState& d);

namespace dict_detail {

// The link slot at byte offset `at` of the state: a node's link[k] or a
// byteChild entry.
inline uint16_t& DictLinkAt(DictState& d, uint32_t at) {
  return *reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(&d) + at);
}
inline uint32_t FirstChildAt(uint16_t x) {
  return static_cast<uint32_t>(offsetof(DictState, node) + x * sizeof(DictNode) + offsetof(DictNode, link));
}
inline uint32_t SiblingAt(uint16_t y) { return FirstChildAt(y) + sizeof(uint16_t); }
inline uint32_t ByteChildAt(uint16_t x, uint8_t b) {
  return static_cast<uint32_t>(offsetof(DictState, byteChild) + (x << 8 | b) * sizeof(uint16_t));
}

inline void InsertChild(DictState& d, uint16_t x, uint8_t b, uint16_t y) {
  if (x < kDictFirstString) {
    d.byteChild[x << 8 | b] = y;
    d.node[y].link[1] = 0;
    d.node[y].from = ByteChildAt(x, b);
    return;
  }
  const uint16_t first = d.node[x].link[0];
  d.node[y].link[1] = first;
  d.node[first].from = SiblingAt(y);
  d.node[x].link[0] = y;
  d.node[y].from = FirstChildAt(x);
}

// Takes code y out of its parent's children.
inline void TakeOutChild(DictState& d, DictNode& ny) {
  const uint32_t from = ny.from;
  const uint16_t sibling = ny.link[1];
  DictLinkAt(d, from) = sibling;
  d.node[sibling].from = from;
}

inline void Unlink(DictState& d, uint16_t c) {
  const uint16_t n = d.node[c].newer, o = d.node[c].older;
  d.node[n].older = o;
  d.node[o].newer = n;
}

// Directly newer than a; a = NIL: the oldest.
inline void LinkNewerThan(DictState& d, uint16_t c, uint16_t a) {
  const uint16_t n = d.node[a].newer;
  d.node[c].newer = n;
  d.node[c].older = a;
  d.node[a].newer = c;
  d.node[n].older = c;
}

// Directly older than a; a = NIL: the newest.
inline void LinkOlderThan(DictState& d, uint16_t c, uint16_t a) {
  const uint16_t o = d.node[a].older;
  d.node[c].older = o;
  d.node[c].newer = a;
  d.node[a].older = c;
  d.node[o].newer = c;
}

// One code of the string being used, taken shortest prefix first. Once
// every code so far was the list's own order down to its oldest (anchor
// NIL), c goes to the old end.
inline void Use(DictState& d, uint16_t c, uint16_t& anchor) {
  if (c == anchor) {
    anchor = d.node[c].older;
    return;
  }
  Unlink(d, c);
  LinkNewerThan(d, c, anchor);
}

}  // namespace dict_detail

// The child of code with last byte b, or kDictNil.
inline uint16_t DictFindChild(const DictState& d, uint16_t code, uint8_t b) {
  if (code < kDictFirstString) {
    const uint16_t c = d.byteChild[code << 8 | b];
    return c ? c : kDictNil;
  }
  uint16_t c = d.node[code].link[0];
  while (c != kDictNil && d.node[c].lastByte != b) c = d.node[c].link[1];
  return c;
}

inline void DictWalkStart(const DictState& d, DictWalk& w, uint8_t first) {
  w.code = first;
  w.anchor = DictNewest(d);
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
// returns its length. code must be below nextCode. The codes are taken out
// of the recency list on the way up through the parents and gathered into
// a run, shortest prefix first, that then goes to the newest end. Taking
// out every code, even one that already lies directly older than its
// parent, costs less than the test (which the processor cannot foresee).
inline uint32_t DictExpand(DictState& d, uint16_t code, uint8_t* out) {
  DictNode* const node = d.node;
  const uint32_t n = node[code].length;
  if (n == 1) {
    out[0] = static_cast<uint8_t>(code);
    return 1;
  }
  uint16_t c = code;
  uint16_t head = code;  // the run: head (newest) ... code (oldest)
  for (uint32_t i = n - 1; i > 0; --i) {
    DictNode& nc = node[c];
    out[i] = nc.lastByte;
    const uint16_t above = nc.newer, below = nc.older;
    node[above].older = below;
    node[below].newer = above;
    nc.older = head;
    node[head].newer = c;
    head = c;
    c = nc.parent;
  }
  out[0] = static_cast<uint8_t>(c);
  const uint16_t newest = node[kDictNil].older;
  node[head].newer = kDictNil;
  node[code].older = newest;
  node[newest].newer = code;
  node[kDictNil].older = head;
  return n;
}

// Learns after a code: prev followed by every prefix of s (sLength bytes).
// The strings already known are passed through; returns the code the first
// new string hangs from (prev or one of them; where nothing is learnt, the
// last one reached). searchFirst false: the caller knows that prev has no
// child for s[0], and the search for one is left out.
inline uint16_t DictLearn(DictState& d, uint16_t prev, const uint8_t* s, uint32_t sLength,
                          bool searchFirst = true) {
  using namespace dict_detail;
  uint16_t x = prev;
  uint32_t length = d.node[x].length;  // of x's string
  uint32_t i = 0;
  if (searchFirst) {
    for (; i < sLength; ++i) {
      if (length >= kDictLongest) return x;
      const uint16_t y = DictFindChild(d, x, s[i]);
      if (y == kDictNil) break;
      x = y;
      ++length;
    }
  }
  const uint16_t from = x;
  // From here on x is always a code just made: it has no children, so
  // nothing needs to be looked up. The strings end at 100 bytes.
  if (length >= kDictLongest) return from;
  const uint32_t end = sLength - i > kDictLongest - length ? i + (kDictLongest - length) : sLength;
  if (d.nextCode < kDictCodes) {
    for (; i < end && d.nextCode < kDictCodes; ++i) {
    const uint16_t y = d.nextCode++;
    d.node[y].lastByte = s[i];
    d.node[y].parent = x;
    d.node[y].length = static_cast<uint8_t>(++length);
    d.node[y].link[0] = kDictNil;
    InsertChild(d, x, s[i], y);
    LinkOlderThan(d, y, x < kDictFirstString ? kDictNil : x);
    x = y;
    }
  }
  // All codes taken: each new string takes the oldest code, a leaf (its
  // first-child link is already NIL). The new strings form a chain, each
  // the only child of the one before and directly older than it, that sits
  // in the recency list between `before` (x, or the newest end when x is a
  // single byte) and `after`. The chain's links to `after` and the oldest
  // code's older link are written once at the end; the loop reads neither.
  if (i >= end) return from;
  DictNode* const node = d.node;
  uint16_t oldest = node[kDictNil].newer;
  if (x == oldest) return from;
  const uint8_t* const sEnd = s + end;
  s += i;
  uint16_t after;
  {
    const uint16_t y = oldest;
    DictNode& ny = node[y];
    const uint16_t ynewer = ny.newer;
    TakeOutChild(d, ny);
    const uint8_t b = *s++;
    ny.parent = x;
    ny.lastByte = b;
    ny.length = static_cast<uint8_t>(++length);
    if (x < kDictFirstString) {
      d.byteChild[x << 8 | b] = y;
      ny.link[1] = 0;
      ny.from = ByteChildAt(x, b);
      after = node[kDictNil].older;
      ny.newer = kDictNil;
      node[kDictNil].older = y;
    } else {
      DictNode& nx = node[x];
      const uint16_t first = nx.link[0];
      ny.link[1] = first;
      node[first].from = SiblingAt(y);
      nx.link[0] = y;
      ny.from = FirstChildAt(x);
      after = nx.older;
      ny.newer = x;
      nx.older = y;
    }
    // y was the oldest: when it sat right behind the chain's place, the
    // chain now ends the list.
    if (after == y) {
      after = kDictNil;
      oldest = y;
    } else {
      oldest = ynewer;
    }
    x = y;
  }
  // The chain reaches the old end only by taking `after`; the string after
  // it would find its own parent as the oldest code and is not learnt.
  bool last = after == kDictNil;
  while (s < sEnd && !last) {
    const uint16_t y = oldest;
    DictNode& ny = node[y];
    last = y == after;
    oldest = last ? y : ny.newer;
    TakeOutChild(d, ny);
    const uint8_t b = *s++;
    ny.parent = x;
    ny.lastByte = b;
    ny.length = static_cast<uint8_t>(++length);
    ny.link[1] = kDictNil;
    ny.from = FirstChildAt(x);
    ny.newer = x;
    DictNode& nx = node[x];
    nx.link[0] = y;
    nx.older = y;
    x = y;
  }
  if (last) after = kDictNil;
  node[x].older = after;
  node[after].newer = x;
  if (after == kDictNil) {
    oldest = x;
  } else {
    node[oldest].older = kDictNil;
  }
  node[kDictNil].newer = oldest;
  return from;
}
