/*
 * Encodes one stretch of the input with its own ring, trees and read buffer, so that several
 * encoders can work on one source. The constructor fills the lookahead and inserts the first
 * string; RunTo then advances item by item, and Snap and Equals apply between its calls. The
 * readers share just the source, the buffer pools and knownEnd.
 */
#include "compression/lzss_chunk_encoder.h"

#include <algorithm>

namespace lzss_chunk {

Pools::Pools() : snapshots(sizeof(Snapshot)) {}

ChunkReader::ChunkReader(LzssChunkedSource& src, std::atomic<uint64_t>& knownEnd, uint64_t from, uint64_t size,
                         BufferPool& buffers)
    : src_(src), knownEnd_(knownEnd), next_(from), size_(size), buffers_(buffers),
      buffer_(static_cast<uint8_t*>(buffers.Get())) {}

// Delivers a full block even past the source's end, padded with zero bytes; false means size_ is
// reached. A size of 300 KiB read from 0 gives 128, 128 and 44 KiB.
bool ChunkReader::Refill() {
  if (next_ >= size_) return false;
  const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(kReadBlock, size_ - next_));
  uint32_t got = 0;
  if (padStart_ == kNoPadding) {
    const uint64_t end = knownEnd_.load(std::memory_order_acquire);
    const uint32_t ask = next_ >= end ? 0 : static_cast<uint32_t>(std::min<uint64_t>(want, end - next_));
    if (ask) got = std::min(src_.ReadAt(next_, buffer_, ask), ask);
    if (got < want) {
      // The end is the lowest offset any reader found it at.
      uint64_t seen = knownEnd_.load(std::memory_order_relaxed);
      const uint64_t here = next_ + got;
      // A failed exchange reloads seen, so the loop also ends when another reader has stored an
      // offset as low; knownEnd_ can only fall.
      while (here < seen && !knownEnd_.compare_exchange_weak(seen, here, std::memory_order_acq_rel)) {
      }
      padStart_ = here;
    }
  }
  std::memset(buffer_ + got, 0, want - got);
  next_ += want;
  pos_ = 0;
  count_ = want;
  return true;
}

ChunkEncoder::ChunkEncoder(LzssChunkedSource& src, std::atomic<uint64_t>& knownEnd, uint64_t from,
                           uint64_t size, Pools& pools)
    : pools_(pools), reader_(src, knownEnd, from, size, pools.reads), pos_(from),
      block_(new Block(pools.blocks)) {
  std::memset(e_.ring, 0, sizeof e_.ring);
  for (auto& c : e_.child) c = kLzssNil;
  for (auto& u : e_.parentSlot) u = kLzssNoSlot;
  e_.matchLength = 0;
  e_.matchPosition = 0;
  e_.paddedBytes = 0;
  // Span may give less than asked at the end of a fill; only 0 means the input is over.
  while (len_ < kLzssLongest) {
    const uint8_t* p;
    const uint32_t k = reader_.Span(static_cast<uint32_t>(kLzssLongest - len_), &p);
    if (k == 0) break;
    std::memcpy(e_.ring + r_ + len_, p, k);
    len_ += static_cast<int>(k);
  }
  if (len_ == 0) return;
  lzss_internal::InsertFirst(e_, r_);
}

// The bit for the next item gives the count before it: mask 0x08 means 3 items. block_ is empty
// afterwards, so no further item may be kept.
std::unique_ptr<Block> ChunkEncoder::TakeLastBlock(uint32_t* lastGroupItems, uint32_t* lastGroupAt) {
  uint32_t items = 0;
  if (mask_) {
    while ((1u << items) != mask_) ++items;
  }
  *lastGroupItems = items;
  *lastGroupAt = flagAt_;
  ++blocksTaken_;
  return std::move(block_);
}

// Foretells where RunTo would put the next item, so its test must match OpenGroup's. A group takes
// at most 17 bytes: at used 65519 it still fits, at 65520 it starts the next block.
ItemPlace ChunkEncoder::NextPlace() const {
  if (mask_) {
    uint32_t items = 0;
    while ((1u << items) != mask_) ++items;
    return {blocksTaken_, flagAt_, items};
  }
  if (block_->used + 17 > kBlockSize) return {blocksTaken_ + 1, 0, 0};
  return {blocksTaken_, block_->used, 0};
}

// s_ and r_ are left out because they follow from pos_, every encoder starting at a multiple of
// the ring size. The place is recorded for the caller; Equals ignores it, as encoders pack their
// blocks independently.
void ChunkEncoder::Snap(Snapshot& s) const {
  s.pos = pos_;
  s.len = len_;
  s.matchLength = e_.matchLength;
  s.matchPosition = e_.matchPosition;
  s.place = NextPlace();
  std::memcpy(s.ring, e_.ring, sizeof s.ring);
  std::memcpy(s.parentSlot, e_.parentSlot, sizeof s.parentSlot);
  std::memcpy(s.child, e_.child, sizeof s.child);
}

bool ChunkEncoder::Equals(const Snapshot& s) const {
  if (s.pos != pos_ || s.len != len_ || s.matchLength != e_.matchLength) return false;
  if (e_.matchLength != 0 && s.matchPosition != e_.matchPosition) return false;
  if (std::memcmp(s.ring, e_.ring, sizeof s.ring) != 0) return false;
  if (std::memcmp(s.parentSlot, e_.parentSlot, sizeof s.parentSlot) != 0) return false;
  // Links of positions outside the trees may be stale and differ harmlessly, so a plain memcmp
  // would reject equal states. The parent slots already match, so testing one side is enough.
  for (uint32_t x = 0; x < kLzssRingSize; ++x) {
    if (e_.parentSlot[x] == kLzssNoSlot) continue;
    if (s.child[2 * x] != e_.child[2 * x] || s.child[2 * x + 1] != e_.child[2 * x + 1]) return false;
  }
  // The NIL node's links and the 256 roots.
  const size_t from = 2 * static_cast<size_t>(kLzssRingSize);
  return std::memcmp(s.child + from, e_.child + from, sizeof s.child - from * sizeof s.child[0]) == 0;
}

}  // namespace lzss_chunk
