// One encoder of the chunked LZSS encoder: the sequential encoder's loop,
// started fresh at an input offset that is a multiple of 4096 (so that
// every input byte sits at the ring position the sequential encoder gives
// it), run item by item up to a given input offset and resumed later. Its
// items go into blocks of whole groups, packed as if the stream began at
// the first kept item; a snapshot records the state that decides all later
// items, and Equals compares a live state with one.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "compression/lzss_chunk_pool.h"
#include "compression/lzss_chunked.h"
#include "compression/lzss_encoder_core.h"
#include "compression/lzss_state.h"

namespace lzss_chunk {

constexpr uint32_t kBlockSize = 64u << 10;
constexpr uint32_t kBlockBytes = kBlockSize + 32;  // room for reading a whole group past the end
constexpr uint32_t kReadBlock = 128u << 10;
constexpr uint64_t kNoPadding = UINT64_MAX;

// Whole groups (flag byte and up to eight items), the stream's format.
struct Block {
  explicit Block(BufferPool& from) : pool(from), bytes(static_cast<uint8_t*>(from.Get())) {}
  ~Block() { pool.Put(bytes); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  BufferPool& pool;
  uint8_t* bytes;
  uint32_t used = 0;
};

// The run's buffers: output blocks, snapshots and read buffers.
struct Pools {
  BufferPool blocks{kBlockBytes};
  BufferPool snapshots;
  BufferPool reads{kReadBlock};
  Pools();
};

// Bytes [from, size) of the source. From the lowest offset where any reader
// of the run met a short read, the bytes are zero; a reader that has once
// padded pads everything after.
class ChunkReader {
 public:
  ChunkReader(LzssChunkedSource& src, std::atomic<uint64_t>& knownEnd, uint64_t from, uint64_t size,
              BufferPool& buffers);
  ~ChunkReader() { buffers_.Put(buffer_); }
  ChunkReader(const ChunkReader&) = delete;
  ChunkReader& operator=(const ChunkReader&) = delete;
  uint32_t Span(uint32_t n, const uint8_t** p) {
    if (pos_ == count_ && !Refill()) return 0;
    const uint32_t k = n < count_ - pos_ ? n : count_ - pos_;
    *p = buffer_ + pos_;
    pos_ += k;
    return k;
  }
  // The first offset this reader filled with zero bytes, kNoPadding if none.
  uint64_t padStart() const { return padStart_; }

 private:
  bool Refill();
  LzssChunkedSource& src_;
  std::atomic<uint64_t>& knownEnd_;
  uint64_t next_;
  uint64_t size_;
  BufferPool& buffers_;
  uint8_t* buffer_;
  uint32_t pos_ = 0;
  uint32_t count_ = 0;
  uint64_t padStart_ = kNoPadding;
};

// Where an item lies in an encoder's blocks: the block, the offset of its
// group's flag byte and its index in the group.
struct ItemPlace {
  uint32_t block = 0;
  uint32_t offset = 0;
  uint32_t inGroup = 0;
};

struct Snapshot {
  uint64_t pos;  // input offset of the item start
  int32_t len;
  int32_t matchLength;
  int32_t matchPosition;
  ItemPlace place;
  uint8_t ring[sizeof LzssEncoderState::ring];
  uint16_t parentSlot[kLzssRingSize];
  uint16_t child[2 * kLzssNodes];
};

class ChunkEncoder {
 public:
  // Fresh at input offset `from` (a multiple of 4096) of `size` bytes.
  ChunkEncoder(LzssChunkedSource& src, std::atomic<uint64_t>& knownEnd, uint64_t from, uint64_t size,
               Pools& pools);

  uint64_t pos() const { return pos_; }   // input offset of the next item
  bool ended() const { return len_ <= 0; }
  uint64_t padStart() const { return reader_.padStart(); }
  // True when the last run stopped because a block was completed.
  bool blockFull() const { return full_ != nullptr; }
  std::unique_ptr<Block> TakeFullBlock() { return std::move(full_); }
  uint32_t blocksTaken() const { return blocksTaken_; }
  // The block being filled, the count of items of its open group (0 when
  // none is open) and that group's offset; for the end of the encoder's
  // items.
  std::unique_ptr<Block> TakeLastBlock(uint32_t* lastGroupItems, uint32_t* lastGroupAt);
  size_t storedBytes() const { return stored_; }

  // Encodes items while the next one starts before `limit` and the input
  // lasts, keeping them when Keep; stops early (false) when a flag is set,
  // and after the item that completes a block.
  template <bool Keep>
  bool RunTo(uint64_t limit, const std::atomic<bool>& stop, const std::atomic<bool>& abandon);

  void Snap(Snapshot& s) const;
  // The same state as at the snapshot: the same item start, lookahead, match
  // (its position only matters with a length), ring and trees (the parent
  // slots of every position and the child links of the positions in a
  // tree; the links of positions in no tree are never read again).
  bool Equals(const Snapshot& s) const;

 private:
  void OpenGroup();
  ItemPlace NextPlace() const;

  Pools& pools_;
  LzssEncoderState e_;
  ChunkReader reader_;
  uint32_t s_ = 0;
  uint32_t r_ = kLzssStart;
  int len_ = 0;
  uint64_t pos_;
  std::unique_ptr<Block> block_;
  std::unique_ptr<Block> full_;
  uint32_t blocksTaken_ = 0;
  uint32_t flagAt_ = 0;
  uint32_t mask_ = 0;  // the flag bit of the next item of the open group; 0: none open
  size_t stored_ = 0;
};

inline void ChunkEncoder::OpenGroup() {
  if (block_->used + 17 > kBlockSize) {
    full_ = std::move(block_);
    block_.reset(new Block(pools_.blocks));
    ++blocksTaken_;
  }
  flagAt_ = block_->used;
  block_->bytes[block_->used++] = 0;
  stored_ += 1;
  mask_ = 1;
}

template <bool Keep>
bool ChunkEncoder::RunTo(uint64_t limit, const std::atomic<bool>& stop, const std::atomic<bool>& abandon) {
  using lzss_internal::DeleteNode;
  using lzss_internal::InsertNode;
  constexpr uint32_t N = kLzssRingSize;
  uint8_t* ring = e_.ring;
  while (len_ > 0 && pos_ < limit) {
    if (stop.load(std::memory_order_relaxed) || abandon.load(std::memory_order_relaxed)) return false;
    if (e_.matchLength > len_) e_.matchLength = len_;
    if (e_.matchLength <= kLzssThreshold) {
      e_.matchLength = 1;
      if (Keep) {
        if (mask_ == 0) OpenGroup();
        uint8_t* b = block_->bytes;
        b[flagAt_] |= static_cast<uint8_t>(mask_);
        b[block_->used++] = ring[r_];
        stored_ += 1;
      }
    } else if (Keep) {
      if (mask_ == 0) OpenGroup();
      uint8_t* b = block_->bytes;
      b[block_->used++] = static_cast<uint8_t>(e_.matchPosition);
      b[block_->used++] = static_cast<uint8_t>(((e_.matchPosition >> 4) & 0xF0) |
                                               (e_.matchLength - (kLzssThreshold + 1)));
      stored_ += 2;
    }
    if (Keep) {
      mask_ <<= 1;
      if (mask_ == 0x100) mask_ = 0;
    }
    const int last = e_.matchLength;
    int i = 0;
    while (i < last) {
      const uint8_t* span;
      const uint32_t k = reader_.Span(static_cast<uint32_t>(last - i), &span);
      if (k == 0) break;
      for (uint32_t j = 0; j < k; ++j) {
        DeleteNode(e_, s_);
        ring[s_] = span[j];
        if (s_ < kLzssLongest - 1) ring[s_ + N] = span[j];
        s_ = (s_ + 1) & (N - 1);
        r_ = (r_ + 1) & (N - 1);
        InsertNode(e_, r_, i + static_cast<int>(j) + 1 == last);
      }
      i += static_cast<int>(k);
    }
    for (; i < last; ++i) {
      DeleteNode(e_, s_);
      s_ = (s_ + 1) & (N - 1);
      r_ = (r_ + 1) & (N - 1);
      if (--len_) InsertNode(e_, r_);
    }
    pos_ += static_cast<uint64_t>(last);
    if (Keep && full_) return true;
  }
  return true;
}

}  // namespace lzss_chunk
