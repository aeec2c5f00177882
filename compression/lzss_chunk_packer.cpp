#include "compression/lzss_chunk_packer.h"

#include <algorithm>
#include <cstring>

namespace lzss_chunk {

namespace {
// A call adds at most one group, 17 bytes, to a buffer filled below this size, so the 64 spare
// bytes suffice.
constexpr size_t kPutBlock = 256u << 10;
}

// Only a reference to put is kept, so the function must outlive the packer.
Packer::Packer(const std::function<bool(const uint8_t*, size_t)>& put, uint64_t size, uint32_t progressStep,
               std::vector<uint32_t>* progress)
    : put_(put), out_(new uint8_t[kPutBlock + 64]), size_(size), step_(progressStep), progress_(progress),
      nextMark_(progressStep) {
  if (progress_) progress_->push_back(0);
}

bool Packer::AppendGroup(const uint8_t* g, uint32_t n, uint32_t from) {
  const uint32_t f = g[0];
  const uint8_t* items = g + 1 + ItemBytes(f, from);
  const uint32_t count = n - from;
  const uint32_t flags = (f >> from) & ((1u << count) - 1);
  if (progress_) Progress(flags, count, items);
  return AppendItems(flags, count, items, ItemBytes(flags, count));
}

bool Packer::AppendBlock(const uint8_t* block, uint32_t used, uint32_t o, uint32_t from, uint32_t lastAt,
                         uint32_t lastItems) {
  while (o < used) {
    const uint8_t* g = block + o;
    const uint32_t n = lastItems && o == lastAt ? lastItems : 8;
    if (!AppendGroup(g, n, from)) return false;
    o += 1 + ItemBytes(g[0], n);
    from = 0;
  }
  return true;
}

// The sequential encoder's read total after an item is its end plus the
// lookahead, at most the size; a report each time it passes the next mark.
void Packer::Progress(uint32_t flags, uint32_t count, const uint8_t* items) {
  // No mark within reach of these items (18 bytes at most each): only the
  // offset moves.
  if (at_ + 18 * (count + 1) < nextMark_) {
    for (uint32_t k = 0; k < count; ++k) {
      const uint32_t literal = flags >> k & 1;
      at_ += literal ? 1 : (items[1] & 0x0F) + 3u;
      items += 2 - literal;
    }
    return;
  }
  for (uint32_t k = 0; k < count; ++k) {
    if (flags >> k & 1) {
      at_ += 1;
      items += 1;
    } else {
      at_ += (items[1] & 0x0F) + 3u;
      items += 2;
    }
    const uint64_t read = std::min<uint64_t>(size_, at_ + 18);
    if (nextMark_ < read) {
      progress_->push_back(static_cast<uint32_t>(read));
      nextMark_ += step_;
    }
  }
}

// Items are copied 16 bytes at a time, the most a group holds: the source
// blocks have readable room past their groups, the output block and open_
// room past their fill, and bytes copied beyond the items are overwritten
// or never handed out.
bool Packer::AppendItems(uint32_t flags, uint32_t count, const uint8_t* items, uint32_t bytes) {
  if (openCount_ == 0 && count == 8) {
    uint8_t* o = out_.get() + fill_;
    o[0] = static_cast<uint8_t>(flags);
    std::memcpy(o + 1, items, 16);
    fill_ += 1 + bytes;
    return fill_ < kPutBlock || Flush();
  }
  const uint32_t room = 8 - openCount_;
  const uint32_t first = std::min(room, count);
  const uint32_t firstBytes = first == count ? bytes : ItemBytes(flags, first);
  openFlags_ |= (flags & ((1u << first) - 1)) << openCount_;
  std::memcpy(open_ + openBytes_, items, 16);
  openCount_ += first;
  openBytes_ += firstBytes;
  if (openCount_ < 8) return true;
  uint8_t* o = out_.get() + fill_;
  o[0] = static_cast<uint8_t>(openFlags_);
  std::memcpy(o + 1, open_, 16);
  fill_ += 1 + openBytes_;
  openFlags_ = flags >> first;
  openCount_ = count - first;
  openBytes_ = bytes - firstBytes;
  std::memcpy(open_, items + firstBytes, 16);
  return fill_ < kPutBlock || Flush();
}

bool Packer::Finish() {
  if (openCount_) {
    uint8_t* o = out_.get() + fill_;
    o[0] = static_cast<uint8_t>(openFlags_);
    std::memcpy(o + 1, open_, openBytes_);
    fill_ += 1 + openBytes_;
    openCount_ = 0;
  }
  if (progress_) progress_->push_back(static_cast<uint32_t>(size_));
  return fill_ == 0 || Flush();
}

bool Packer::Flush() {
  total_ += fill_;
  const bool ok = put_(out_.get(), fill_);
  fill_ = 0;
  return ok;
}

}  // namespace lzss_chunk
