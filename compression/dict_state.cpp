#include "compression/dict_state.h"

DictState Dict;

void DictStart(DictState& d) {
  for (int c = 0; c <= kDictCodes; ++c) {
    const bool single = c < kDictFirstString;
    d.node[c] = DictNode{kDictNil, static_cast<uint8_t>(single ? c : 0), static_cast<uint8_t>(single ? 1 : 0),
                         kDictNil, kDictNil, {kDictNil, kDictNil}, 0};
  }
  d.nextCode = kDictFirstString;
  d.width = 1;
  d.limit = 2;
  std::memset(d.byteChild, 0, sizeof d.byteChild);
}
