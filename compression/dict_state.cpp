#include "compression/dict_state.h"

DictState Dict;

void DictStart(DictState& d) {
  for (int c = 0; c < kDictFirstString; ++c) {
    d.lastByte[c] = static_cast<uint8_t>(c);
    d.length[c] = 1;
    d.parent[c] = kDictNil;
  }
  std::memset(d.lastByte + kDictFirstString, 0, sizeof d.lastByte - kDictFirstString);
  std::memset(d.length + kDictFirstString, 0, sizeof d.length - kDictFirstString);
  for (int c = kDictFirstString; c <= kDictCodes; ++c) d.parent[c] = kDictNil;
  for (int c = 0; c <= kDictCodes; ++c) d.newer[c] = d.older[c] = kDictNil;
  d.newest = d.oldest = kDictNil;
  d.nextCode = kDictFirstString;
  d.width = 1;
  d.limit = 2;
  std::memset(d.child, 0, sizeof d.child);
}
