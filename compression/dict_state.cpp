#include "compression/dict_state.h"

DictState Dict;

namespace {

void StartWhole(DictState& d) {
  for (int c = 0; c <= kDictCodes; ++c) {
    const bool single = c < kDictFirstString;
    d.node[c] = DictNode{kDictNil, static_cast<uint8_t>(single ? c : 0), static_cast<uint8_t>(single ? 1 : 0),
                         kDictNil, kDictNil, {kDictNil, kDictNil}, 0};
  }
  std::memset(d.byteChild, 0, sizeof d.byteChild);
  d.started = true;
}

}  // namespace

// A stream changes the learnt codes below nextCode, the byteChild entries
// of those whose parent is a single byte (every other entry it set was
// cleared again when its code was taken for another string), the NIL node's
// ring links and the spare from fields of node 0 and NIL, which nothing
// reads. The codes at or above nextCode are written whole before their
// first use, so only the table entries and the ring need undoing.
void DictStart(DictState& d) {
  if (!d.started) {
    StartWhole(d);
  } else {
    for (uint32_t c = kDictFirstString; c < d.nextCode && c < kDictCodes; ++c) {
      const DictNode& n = d.node[c];
      if (n.parent < kDictFirstString) d.byteChild[n.parent << 8 | n.lastByte] = 0;
    }
    d.node[0].from = 0;
    d.node[kDictNil] = DictNode{kDictNil, 0, 0, kDictNil, kDictNil, {kDictNil, kDictNil}, 0};
  }
  d.nextCode = kDictFirstString;
  d.width = 1;
  d.limit = 2;
}
