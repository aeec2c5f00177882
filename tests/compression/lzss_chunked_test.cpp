#include "compression/lzss_chunked.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "compression/lzss_encoder_core.h"
#include "compression/lzss_memory.h"
#include "tests/compression/lzss_samples.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes in memory; `delivers` of them, then short reads.
class MemorySource : public LzssChunkedSource {
 public:
  explicit MemorySource(const Bytes& data, size_t delivers = SIZE_MAX)
      : data_(data), delivers_(std::min(delivers, data.size())) {}
  uint32_t ReadAt(uint64_t offset, uint8_t* to, uint32_t n) override {
    reads_.fetch_add(1, std::memory_order_relaxed);
    if (offset >= delivers_) return 0;
    const uint32_t k = static_cast<uint32_t>(std::min<uint64_t>(n, delivers_ - offset));
    std::memcpy(to, data_.data() + offset, k);
    return k;
  }

 private:
  const Bytes& data_;
  size_t delivers_;
  std::atomic<int> reads_{0};
};

Bytes Sequential(const Bytes& in) {
  auto state = std::make_unique<LzssEncoderState>();
  Bytes out;
  LzssEncodeBuffer(*state, in.data(), static_cast<uint32_t>(in.size()), &out);
  return out;
}

// The values the sequential encoder's progress receives, in order.
std::vector<uint32_t> SequentialProgress(const Bytes& in, uint32_t step) {
  struct Source {
    const Bytes& in;
    size_t at = 0;
    uint32_t ReadFirst(uint8_t* to, uint32_t n) {
      n = static_cast<uint32_t>(std::min<size_t>(n, in.size()));
      std::memcpy(to, in.data(), n);
      at = n;
      return n;
    }
    uint32_t Span(uint32_t, const uint8_t**) { return 0; }
    int Byte() { return at < in.size() ? in[at++] : -1; }
  } src{in};
  struct Sink {
    bool Put(const uint8_t*, uint32_t) { return true; }
    bool Finish() { return true; }
  } sink;
  struct Run {
    std::vector<uint32_t> values;
    void Progress(uint32_t done, uint32_t) { values.push_back(done); }
    bool Stop() { return false; }
  } run;
  auto state = std::make_unique<LzssEncoderState>();
  lzss_internal::EncodeStream(*state, src, sink, run, static_cast<uint32_t>(in.size()), step);
  return run.values;
}

struct Result {
  int64_t returned;
  Bytes out;
  uint32_t padded = 0;
  std::vector<int> putSizes;
};

Result Chunked(LzssChunkedSource& src, uint32_t size, const LzssChunkedOptions& options) {
  Result r;
  r.padded = 0xDEADBEEF;
  r.returned = LzssEncodeChunked(
      src, size, options,
      [&](const uint8_t* p, size_t n) {
        r.out.insert(r.out.end(), p, p + n);
        r.putSizes.push_back(static_cast<int>(n));
        return true;
      },
      &r.padded);
  return r;
}

Result Chunked(const Bytes& in, const LzssChunkedOptions& options) {
  MemorySource src(in);
  return Chunked(src, static_cast<uint32_t>(in.size()), options);
}

struct Input {
  const char* what;
  Bytes data;
};

Bytes Repeat(const Bytes& unit, size_t n) {
  Bytes out;
  while (out.size() < n) out.insert(out.end(), unit.begin(), unit.end());
  out.resize(n);
  return out;
}

const std::vector<Input>& Inputs() {
  static const std::vector<Input> v = {
      {"empty", {}},
      {"one byte", {0x41}},
      {"seventeen bytes", lzss_samples::Text(17, 3)},
      {"text", lzss_samples::Text(300000, 11)},
      {"machine-code-like binary", lzss_samples::Binary(300000, 12)},
      {"random (already compressed)", lzss_samples::Random(200000, 13)},
      {"a long run of one byte", Bytes(250000, 0x5A)},
      {"period 4096", Repeat(lzss_samples::Random(4096, 14), 200000)},
      {"mixed", lzss_samples::Mixed(400000, 15)},
  };
  return v;
}

TEST(LzssChunkedTest, EqualsTheSequentialEncoder) {
  for (const Input& in : Inputs()) {
    SCOPED_TRACE(in.what);
    const Bytes expected = Sequential(in.data);
    LzssChunkedOptions options;
    const Result r = Chunked(in.data, options);
    EXPECT_EQ(r.returned, static_cast<int64_t>(expected.size()));
    EXPECT_TRUE(r.out == expected);
    EXPECT_EQ(r.padded, 0u);
  }
}

TEST(LzssChunkedTest, AShortSourceIsPaddedWithZeroBytesAndCounted) {
  const Bytes data = lzss_samples::Text(100000, 21);
  for (size_t delivers : {size_t{0}, size_t{1}, size_t{5000}, size_t{99999}}) {
    SCOPED_TRACE(delivers);
    Bytes seen(data.begin(), data.begin() + delivers);
    seen.resize(data.size(), 0);
    MemorySource src(data, delivers);
    LzssChunkedOptions options;
    const Result r = Chunked(src, static_cast<uint32_t>(data.size()), options);
    EXPECT_TRUE(r.out == Sequential(seen));
    EXPECT_EQ(r.padded, data.size() - delivers);
  }
}

TEST(LzssChunkedTest, ReportsTheSequentialEncodersProgress) {
  const Bytes data = lzss_samples::Mixed(300000, 31);
  for (uint32_t step : {0u, 1u, 32768u}) {
    SCOPED_TRACE(step);
    std::vector<uint32_t> progress;
    LzssChunkedOptions options;
    options.progressStep = step;
    options.progress = &progress;
    Chunked(data, options);
    EXPECT_TRUE(progress == SequentialProgress(data, step));
  }
}

TEST(LzssChunkedTest, AFailedPutGivesMinusOne) {
  const Bytes data = lzss_samples::Random(600000, 41);
  MemorySource src(data);
  LzssChunkedOptions options;
  int calls = 0;
  const int64_t r = LzssEncodeChunked(
      src, static_cast<uint32_t>(data.size()), options,
      [&](const uint8_t*, size_t) { return ++calls < 2; }, nullptr);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(calls, 2);
}

TEST(LzssChunkedTest, AStopEndsTheRunWithMinusTwo) {
  const Bytes data = lzss_samples::Text(300000, 51);
  MemorySource src(data);
  std::atomic<bool> stop{true};
  LzssChunkedOptions options;
  options.stop = &stop;
  size_t output = 0;
  const int64_t r = LzssEncodeChunked(
      src, static_cast<uint32_t>(data.size()), options,
      [&](const uint8_t*, size_t n) {
        output += n;
        return true;
      },
      nullptr);
  EXPECT_EQ(r, -2);
  EXPECT_LT(output, data.size() / 4);
}

}  // namespace
