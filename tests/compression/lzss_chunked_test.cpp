#include "compression/lzss_chunked.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "compression/lzss_encoder_core.h"
#include "compression/lzss_memory.h"
#include "compression/thread_budget_core.h"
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
      // The last cut of 4096-byte chunks 1 and 5 bytes before the end,
      // inside the last item or the last lookahead.
      {"a cut 1 byte before the end", lzss_samples::Random(16 * 4096 + 1, 16)},
      {"a cut 5 bytes before the end, in a run", Bytes(16 * 4096 + 5, 0x33)},
  };
  return v;
}

// Small chunks put cuts everywhere: inside long matches, a few bytes
// before the end, at the first item past a cut.
TEST(LzssChunkedTest, EqualsTheSequentialEncoder) {
  struct Setting {
    int threads;
    uint32_t chunk;
  };
  // {3, 0}: the encoder's own chunk size, down to an empty source.
  const Setting settings[] = {{1, 0}, {3, 0}, {2, 4096}, {2, 65536}, {7, 12288}, {16, 4096}, {4, 40000}};
  for (const Input& in : Inputs()) {
    const Bytes expected = Sequential(in.data);
    for (const Setting& setting : settings) {
      SCOPED_TRACE(std::string(in.what) + ", threads " + std::to_string(setting.threads) + ", chunk " +
                   std::to_string(setting.chunk));
      LzssChunkedOptions options;
      options.threads = setting.threads;
      options.chunkSize = setting.chunk;
      const Result r = Chunked(in.data, options);
      EXPECT_EQ(r.returned, static_cast<int64_t>(expected.size()));
      EXPECT_TRUE(r.out == expected);
      EXPECT_EQ(r.padded, 0u);
    }
  }
}

TEST(LzssChunkedTest, AShortSourceIsPaddedWithZeroBytesAndCounted) {
  const Bytes data = lzss_samples::Mixed(300000, 21);
  for (int threads : {1, 4}) {
    for (size_t delivers : {size_t{0}, size_t{1}, size_t{5000}, size_t{150001}, size_t{299999}}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + ", delivers " + std::to_string(delivers));
      Bytes seen(data.begin(), data.begin() + delivers);
      seen.resize(data.size(), 0);
      MemorySource src(data, delivers);
      LzssChunkedOptions options;
      options.threads = threads;
      options.chunkSize = 16384;
      const Result r = Chunked(src, static_cast<uint32_t>(data.size()), options);
      EXPECT_TRUE(r.out == Sequential(seen));
      EXPECT_EQ(r.padded, data.size() - delivers);
    }
  }
}

TEST(LzssChunkedTest, ReportsTheSequentialEncodersProgress) {
  const Bytes data = lzss_samples::Mixed(300000, 31);
  for (int threads : {1, 5}) {
    for (uint32_t step : {0u, 1u, 7000u, 32768u}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + ", step " + std::to_string(step));
      std::vector<uint32_t> progress;
      LzssChunkedOptions options;
      options.threads = threads;
      options.chunkSize = 20480;
      options.progressStep = step;
      options.progress = &progress;
      Chunked(data, options);
      EXPECT_TRUE(progress == SequentialProgress(data, step));
    }
  }
}

TEST(LzssChunkedTest, AFailedPutGivesMinusOne) {
  const Bytes data = lzss_samples::Random(600000, 41);
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    MemorySource src(data);
    LzssChunkedOptions options;
    options.threads = threads;
    options.chunkSize = 65536;
    int calls = 0;
    const int64_t r = LzssEncodeChunked(
        src, static_cast<uint32_t>(data.size()), options,
        [&](const uint8_t*, size_t) { return ++calls < 2; }, nullptr);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(calls, 2);
  }
}

// A stop set before the run, or by the first or the third output (which
// comes from the last chunk), ends it at once: nothing more is handed out.
TEST(LzssChunkedTest, AStopEndsTheRunWithMinusTwo) {
  const Bytes data = lzss_samples::Random(1000000, 51);
  for (int threads : {1, 6}) {
    for (int stopAt : {0, 1, 3}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + ", stopped at output " + std::to_string(stopAt));
      MemorySource src(data);
      std::atomic<bool> stop{stopAt == 0};
      LzssChunkedOptions options;
      options.threads = threads;
      options.chunkSize = 512 << 10;
      options.stop = &stop;
      int calls = 0;
      const int64_t r = LzssEncodeChunked(
          src, static_cast<uint32_t>(data.size()), options,
          [&](const uint8_t*, size_t) {
            if (++calls == stopAt) stop = true;
            return true;
          },
          nullptr);
      EXPECT_EQ(r, -2);
      EXPECT_EQ(calls, stopAt);
    }
  }
}

// A period shorter than the ring makes every string a full-length match,
// which keeps the shape of the trees as it was built: an encoder started
// inside the periodic part never comes to the preceding run's trees, and
// that run goes on through the chunk. After the periodic part the states
// meet again.
TEST(LzssChunkedTest, RunsOnWhereNoEqualStateIsFound) {
  Bytes data = lzss_samples::Random(40000, 61);
  const Bytes periodic = Repeat(lzss_samples::Random(1000, 62), 400000);
  data.insert(data.end(), periodic.begin(), periodic.end());
  const Bytes tail = lzss_samples::Random(300000, 63);
  data.insert(data.end(), tail.begin(), tail.end());
  const Bytes expected = Sequential(data);
  for (int threads : {2, 8}) {
    SCOPED_TRACE(threads);
    LzssChunkedStats stats;
    LzssChunkedOptions options;
    options.threads = threads;
    options.chunkSize = 65536;
    options.stats = &stats;
    const Result r = Chunked(data, options);
    EXPECT_TRUE(r.out == expected);
    EXPECT_EQ(stats.chunks, 12u);
    EXPECT_GE(stats.fallbacks, 4u);
    EXPECT_GE(stats.joins, 2u);
    EXPECT_GE(stats.runOnBytes, 4u * 65536);
  }
}

// A limit that holds few chunks at once: they start only as the output
// frees memory, the output's run goes on through a chunk not started yet,
// and the bytes stay the same.
TEST(LzssChunkedTest, StaysWithinTheMemoryLimit) {
  const Bytes data = lzss_samples::Mixed(1500000, 81);
  const Bytes expected = Sequential(data);
  for (size_t limit : {size_t{1} << 20, size_t{3} << 20, size_t{64} << 20}) {
    SCOPED_TRACE(limit);
    LzssChunkedStats stats;
    LzssChunkedOptions options;
    options.threads = 8;
    options.chunkSize = 131072;
    options.memoryLimit = limit;
    options.stats = &stats;
    const Result r = Chunked(data, options);
    EXPECT_TRUE(r.out == expected);
    EXPECT_GT(stats.peakReserved, 0u);
    EXPECT_LE(stats.peakReserved, limit);
  }
}

// Where the states meet, the successors' items are taken: little is
// encoded twice.
TEST(LzssChunkedTest, TakesTheSuccessorsItemsWhereTheStatesMeet) {
  const Bytes data = lzss_samples::Random(1000000, 71);
  LzssChunkedStats stats;
  LzssChunkedOptions options;
  options.threads = 4;
  options.chunkSize = 131072;
  options.stats = &stats;
  const Result r = Chunked(data, options);
  EXPECT_TRUE(r.out == Sequential(data));
  EXPECT_EQ(stats.chunks, 8u);
  EXPECT_EQ(stats.joins, 7u);
  EXPECT_EQ(stats.fallbacks, 0u);
  EXPECT_LT(stats.runOnBytes, 7u * 4096);
}

// The bytes in memory, read slowly enough that encoder threads reading at
// the same time overlap; counts the reads and the most readers at once.
class CountingSource : public LzssChunkedSource {
 public:
  explicit CountingSource(const Bytes& data) : data_(data) {}
  uint32_t ReadAt(uint64_t offset, uint8_t* to, uint32_t n) override {
    reads_.fetch_add(1);
    const int now = inside_.fetch_add(1) + 1;
    for (int seen = most_.load(); now > seen && !most_.compare_exchange_weak(seen, now);) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    inside_.fetch_sub(1);
    if (offset >= data_.size()) return 0;
    const uint32_t k = static_cast<uint32_t>(std::min<uint64_t>(n, data_.size() - offset));
    std::memcpy(to, data_.data() + offset, k);
    return k;
  }
  int reads() const { return reads_.load(); }
  int most() const { return most_.load(); }

 private:
  const Bytes& data_;
  std::atomic<int> reads_{0};
  std::atomic<int> inside_{0};
  std::atomic<int> most_{0};
};

// Encoder threads that share a run's thread budget: no more of them work at
// once than it holds (without it, more do), none while other work holds it
// all, and the bytes are the sequential encoder's.
TEST(LzssChunkedTest, EncodesOnlyWithinTheThreadBudget) {
  const Bytes data = lzss_samples::Mixed(1500000, 91);
  const Bytes expected = Sequential(data);
  LzssChunkedOptions options;
  options.threads = 8;
  options.chunkSize = 131072;
  {
    CountingSource free(data);
    EXPECT_TRUE(Chunked(free, static_cast<uint32_t>(data.size()), options).out == expected);
    EXPECT_GT(free.most(), 2);
  }
  ThreadBudget budget(2);
  options.budget = &budget;
  {
    CountingSource shared(data);
    EXPECT_TRUE(Chunked(shared, static_cast<uint32_t>(data.size()), options).out == expected);
    EXPECT_LE(shared.most(), 2);
    EXPECT_EQ(budget.Peak(), 2);
  }
  // Both shares held elsewhere: nothing is read until they are given back.
  budget.Take();
  budget.Take();
  CountingSource waiting(data);
  Result r;
  std::thread encoder([&] { r = Chunked(waiting, static_cast<uint32_t>(data.size()), options); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(waiting.reads(), 0);
  budget.Give();
  budget.Give();
  encoder.join();
  EXPECT_GT(waiting.reads(), 0);
  EXPECT_TRUE(r.out == expected);
}

// The encoder's own chunk size cuts the source into a whole number of
// chunks per thread: 14 MB on three threads within 64 MiB (chunks of at
// most 11.5 MB) are three chunks, not a large one and a small one that
// leave a thread idle.
TEST(LzssChunkedTest, ItsOwnChunkSizeGivesEveryThreadAChunk) {
  const Bytes data = lzss_samples::Mixed(14000000, 91);
  LzssChunkedStats stats;
  LzssChunkedOptions options;
  options.threads = 3;
  options.stats = &stats;
  const Result r = Chunked(data, options);
  EXPECT_TRUE(r.out == Sequential(data));
  EXPECT_EQ(stats.chunks, 3u);
  EXPECT_EQ(stats.joins, 2u);
}

TEST(LzssChunkedTest, MemoryLimitScalesWithTheThreadsWithinTheMachineAndTheCap) {
  constexpr uint64_t GiB = uint64_t{1} << 30;
  constexpr size_t MiB = size_t{1} << 20;
  struct Case {
    int threads;
    uint64_t physical;
    size_t limit;
  };
  const Case cases[] = {
      {1, 16 * GiB, 64 * MiB},      // never below the default
      {15, 24 * GiB, 240 * MiB},    // 16 MiB a thread
      {15, GiB, 128 * MiB},         // an eighth of a small machine
      {15, GiB / 4, 64 * MiB},      // a tiny one still gets the default
      {128, 64 * GiB, 1024 * MiB},  // the cap
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LzssChunkedMemoryFor(c.threads, c.physical), c.limit) << c.threads << " threads, " << c.physical;
  }
}

}  // namespace
