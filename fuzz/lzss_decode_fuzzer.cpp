// The LZSS decoder on any bytes: the first two bytes give the entry's size
// (up to 64 KiB), the rest is the stored data. The output must be the plain
// decoder's output held to that size, and the check code must cover every
// stored byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "compression/check_code.h"
#include "compression/lzss.h"
#include "compression/lzss_memory.h"
#include "tests/compression/lzss_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  uint32_t entrySize = data[0] | (uint32_t{data[1]} << 8);
  std::vector<uint8_t> stored(data + 2, data + size);
  std::vector<uint8_t> out;
  uint16_t code = 0;
  int64_t r = LzssDecodeBuffer(LzssDecoder, stored.data(), static_cast<uint32_t>(stored.size()), entrySize,
                               &out, &code);
  std::vector<uint8_t> expected = lzss_reference::Decode(stored);
  if (expected.size() > entrySize) expected.resize(entrySize);
  if (r != static_cast<int64_t>(expected.size()) || out != expected) abort();
  if (code != static_cast<uint16_t>(CheckCodeAdvance(0xFFFF, stored.data(), stored.size()) ^ 0xFFFF)) abort();
  return 0;
}
