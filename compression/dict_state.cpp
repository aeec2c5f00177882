#include "compression/dict_state.h"

DictState Dict;

void DictStart(DictState& d) {
  for (int c = 0; c <= kDictCodes; ++c) {
    const bool single = c < kDictFirstString;
    d.node[c] = DictNode{kDictNil, static_cast<uint8_t>(single ? c : 0), static_cast<uint8_t>(single ? 1 : 0),
                         kDictNil, kDictNil};
  }
  d.newest = d.oldest = kDictNil;
  d.nextCode = kDictFirstString;
  d.width = 1;
  d.limit = 2;
  std::memset(d.child, 0, sizeof d.child);
  std::memset(d.slotOf, 0, sizeof d.slotOf);
}
