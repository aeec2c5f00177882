/*
 * Adapts plain memory to the source, sink and run interfaces that the LZSS encoder and decoder
 * templates expect. Encoding reads the input in place and appends each finished group to the
 * caller's vector; decoding takes the stored bytes as one span and writes straight into the
 * vector's grown tail. data must not point into *out, because growing the vector can move its
 * storage.
 */
#include "compression/lzss_memory.h"

#include <climits>
#include <cstring>

#include "compression/lzss_decoder_core.h"
#include "compression/lzss_encoder_core.h"

namespace {

struct QuietRun {
  void Progress(uint32_t, uint32_t) {}
  bool Stop() { return false; }
};

struct CallerRun {
  CodecRun& run;
  void Progress(uint32_t done, uint32_t total) { run.Progress(done, total); }
  bool Stop() { return run.Stop(); }
};

struct SourceMemory {
  const uint8_t* p;
  const uint8_t* end;
  uint32_t ReadFirst(uint8_t* to, uint32_t n) {
    uint32_t left = static_cast<uint32_t>(end - p);
    if (n > left) n = left;
    if (n) std::memcpy(to, p, n);
    p += n;
    return n;
  }
  uint32_t Span(uint32_t n, const uint8_t** to) {
    const uint32_t left = static_cast<uint32_t>(end - p);
    if (n > left) n = left;
    *to = p;
    p += n;
    return n;
  }
  int Byte() { return p < end ? *p++ : -1; }
};

struct GroupsToMemory {
  std::vector<uint8_t>* out;
  bool Put(const uint8_t* group, uint32_t n) {
    out->insert(out->end(), group, group + n);
    return true;
  }
  bool Finish() { return true; }
};

struct StoredFromMemory {
  const uint8_t* data;
  uint32_t size;
  bool given = false;
  bool Span(const uint8_t** p, const uint8_t** end) {
    if (given || size == 0) return false;
    // The single span covers all the stored bytes, so the decoder's storedLeft reaches 0 before it
    // would ask for another.
    given = true;
    *p = data;
    *end = data + size;
    return true;
  }
  void Consumed(const uint8_t*) {}
};

// The whole output fits: the decoder never writes more than size bytes.
struct OutputToMemory {
  uint8_t* buffer;
  int32_t fill = 0;
  int32_t capacity;
  bool Flush() { return true; }
  bool Finish() { return true; }
};

}  // namespace

int64_t LzssEncodeBuffer(LzssEncoderState& state, const uint8_t* data, uint32_t size,
                         std::vector<uint8_t>* out) {
  state.paddedBytes = 0;
  SourceMemory src{data, data + size};
  GroupsToMemory sink{out};
  QuietRun run;
  return lzss_internal::EncodeStream(state, src, sink, run, size, 0);
}

int64_t LzssEncodeBuffer(LzssEncoderState& state, const uint8_t* data, uint32_t size,
                         std::vector<uint8_t>* out, uint32_t progressStep, CodecRun& run) {
  state.paddedBytes = 0;
  SourceMemory src{data, data + size};
  GroupsToMemory sink{out};
  CallerRun caller{run};
  return lzss_internal::EncodeStream(state, src, sink, caller, size, progressStep);
}

int64_t LzssDecodeBuffer(LzssDecoderState& state, const uint8_t* data, uint32_t storedSize,
                         uint32_t size, std::vector<uint8_t>* out, uint16_t* checkCode) {
  // The sink's capacity is size + 1 and must fit in int32_t; this return leaves *out and
  // *checkCode untouched.
  if (size >= INT32_MAX) return -1;
  size_t base = out->size();
  out->resize(base + size + 1);
  StoredFromMemory src{data, storedSize};
  // The spare byte keeps fill below capacity: for size 10 the capacity is 11 and fill ends at 10
  // at most, so the decoder never calls Flush.
  OutputToMemory sink{out->data() + base, 0, static_cast<int32_t>(size) + 1};
  QuietRun run;
  uint16_t reg = 0xFFFF;
  lzss_internal::Decoder decoder(state, src, sink, run, reg);
  int64_t result = decoder.Run(storedSize, size, 0);
  // Cuts off the spare byte and any unfilled room; after a failure the bytes decoded so far stay
  // in *out.
  out->resize(base + static_cast<size_t>(sink.fill));
  if (checkCode) *checkCode = static_cast<uint16_t>(reg ^ 0xFFFF);
  return result;
}
