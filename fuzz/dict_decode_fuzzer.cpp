// The dictionary decoder on any bytes: the first two bytes give the entry's
// size (up to 64 KiB), the rest is the stored data. It must stay inside its
// buffers, never output more than the size, and check every stored byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "compression/check_code.h"
#include "compression/dict.h"
#include "compression/dict_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  uint32_t entrySize = data[0] | (uint32_t{data[1]} << 8);
  std::vector<uint8_t> stored(data + 2, data + size);
  std::vector<uint8_t> out;
  uint16_t code = 0;
  static DictState state;
  int64_t r = DictDecodeBuffer(state, stored.data(), static_cast<uint32_t>(stored.size()), entrySize, &out, &code);
  if (r > static_cast<int64_t>(entrySize) || out.size() > entrySize) abort();
  if (r >= 0 && static_cast<size_t>(r) != out.size()) abort();
  if (r >= 0 && code != static_cast<uint16_t>(CheckCodeAdvance(0xFFFF, stored.data(), stored.size()) ^ 0xFFFF))
    abort();
  return 0;
}
