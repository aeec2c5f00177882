// Encode, then decode, with both codecs: the LZSS encoder must give the
// plain reference encoder's bytes, and each decoder must give back the
// input exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "compression/dict.h"
#include "compression/dict_memory.h"
#include "compression/lzss.h"
#include "compression/lzss_memory.h"
#include "tests/compression/dict_reference.h"
#include "tests/compression/lzss_reference.h"

// The coder states outlive a call, so leftovers from an earlier input that change a result end in
// abort, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;
  std::vector<uint8_t> in(data, data + size);
  std::vector<uint8_t> packed;
  int64_t n = LzssEncodeBuffer(LzssEncoder, in.data(), static_cast<uint32_t>(in.size()), &packed);
  static lzss_reference::Encoder reference;
  // The length test also catches the encoder's negative results, which no vector size can equal.
  if (n != static_cast<int64_t>(packed.size()) || packed != reference.Encode(in)) abort();
  std::vector<uint8_t> back;
  uint16_t code = 0;
  // The limit is the exact input size, so m falls short if the stored bytes run out early.
  int64_t m = LzssDecodeBuffer(LzssDecoder, packed.data(), static_cast<uint32_t>(packed.size()),
                               static_cast<uint32_t>(in.size()), &back, &code);
  if (m != static_cast<int64_t>(in.size()) || back != in) abort();

  static DictState dict;
  // Emptied because n is compared with the whole vector's size; LZSS bytes left in front would
  // fail both tests.
  packed.clear();
  n = DictEncodeBuffer(dict, in.data(), static_cast<uint32_t>(in.size()), &packed);
  if (n != static_cast<int64_t>(packed.size()) || packed != dict_reference::Encode(in)) abort();
  back.clear();
  m = DictDecodeBuffer(dict, packed.data(), static_cast<uint32_t>(packed.size()), static_cast<uint32_t>(in.size()),
                       &back, &code);
  if (m != static_cast<int64_t>(in.size()) || back != in) abort();
  return 0;
}
