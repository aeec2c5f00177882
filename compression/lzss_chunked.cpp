#include "compression/lzss_chunked.h"

#include <cstring>
#include <memory>

#include "compression/lzss_encoder_core.h"

namespace {

constexpr uint32_t kReadBlock = 256u << 10;
constexpr size_t kPutBlock = 256u << 10;

// Bytes [from, end) of the source in blocks; from the first short read on,
// zero bytes.
class BlockReader {
 public:
  BlockReader(LzssChunkedSource& src, uint64_t from, uint64_t end)
      : src_(src), next_(from), end_(end), buffer_(kReadBlock) {}

  // The encoder's first read: exactly n bytes while the range lasts.
  uint32_t ReadFirst(uint8_t* to, uint32_t n) {
    uint32_t done = 0;
    while (done < n) {
      const uint8_t* p;
      const uint32_t k = Span(n - done, &p);
      if (k == 0) break;
      std::memcpy(to + done, p, k);
      done += k;
    }
    return done;
  }
  uint32_t Span(uint32_t n, const uint8_t** p) {
    if (pos_ == count_ && !Refill()) return 0;
    const uint32_t k = std::min(n, count_ - pos_);
    *p = buffer_.data() + pos_;
    pos_ += k;
    return k;
  }
  int Byte() {
    const uint8_t* p;
    return Span(1, &p) ? *p : -1;
  }
  uint64_t padded() const { return padded_; }

 private:
  bool Refill() {
    if (next_ >= end_) return false;
    const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(kReadBlock, end_ - next_));
    uint32_t got = 0;
    if (!ended_) {
      got = std::min(src_.ReadAt(next_, buffer_.data(), want), want);
      if (got < want) ended_ = true;
    }
    std::memset(buffer_.data() + got, 0, want - got);
    padded_ += want - got;
    next_ += want;
    pos_ = 0;
    count_ = want;
    return true;
  }

  LzssChunkedSource& src_;
  uint64_t next_;
  uint64_t end_;
  std::vector<uint8_t> buffer_;
  uint32_t pos_ = 0;
  uint32_t count_ = 0;
  bool ended_ = false;
  uint64_t padded_ = 0;
};

// Groups collected into blocks for put().
class BlockSink {
 public:
  explicit BlockSink(const std::function<bool(const uint8_t*, size_t)>& put) : put_(put) {
    buffer_.reserve(kPutBlock + 17);
  }
  bool Put(const uint8_t* group, uint32_t n) {
    buffer_.insert(buffer_.end(), group, group + n);
    return buffer_.size() < kPutBlock || Flush();
  }
  bool Finish() { return buffer_.empty() || Flush(); }

 private:
  bool Flush() {
    const bool ok = put_(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }
  const std::function<bool(const uint8_t*, size_t)>& put_;
  std::vector<uint8_t> buffer_;
};

struct OptionsRun {
  const LzssChunkedOptions& options;
  void Progress(uint32_t done, uint32_t) {
    if (options.progress) options.progress->push_back(done);
  }
  bool Stop() { return options.stop && options.stop->load(std::memory_order_relaxed); }
};

int64_t EncodeSequential(LzssChunkedSource& src, uint32_t size, const LzssChunkedOptions& options,
                         const std::function<bool(const uint8_t*, size_t)>& put, uint32_t* padded) {
  auto state = std::make_unique<LzssEncoderState>();
  state->paddedBytes = 0;
  BlockReader reader(src, 0, size);
  BlockSink sink(put);
  OptionsRun run{options};
  const uint32_t step = options.progress ? options.progressStep : 0;
  const int64_t result = lzss_internal::EncodeStream(*state, reader, sink, run, size, step);
  if (padded) *padded = static_cast<uint32_t>(reader.padded());
  return result;
}

}  // namespace

int64_t LzssEncodeChunked(LzssChunkedSource& src, uint32_t size, const LzssChunkedOptions& options,
                          const std::function<bool(const uint8_t*, size_t)>& put, uint32_t* padded) {
  if (options.stats) *options.stats = LzssChunkedStats{};
  if (options.stats) options.stats->chunks = size ? 1 : 0;
  return EncodeSequential(src, size, options, put, padded);
}
