// The stitching side of the chunked LZSS encoder: items taken from the
// encoders' groups are packed again into the output's own groups (a flag
// byte before every eight items, wherever the items' groups began), and
// handed to put() in blocks. With a progress list it follows the input
// offset of every item and reports what the sequential encoder reports.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lzss_chunk {

class Packer {
 public:
  Packer(const std::function<bool(const uint8_t*, size_t)>& put, uint64_t size, uint32_t progressStep,
         std::vector<uint32_t>* progress);

  // Items `from` .. n-1 of the group at g, which holds n items (1..8).
  // False when put() failed.
  bool AppendGroup(const uint8_t* g, uint32_t n, uint32_t from);
  // The groups of a block from offset o to `used`, from item `from` of the
  // first; the group at lastAt holds lastItems items (0: every group holds
  // eight). The block has 32 readable bytes past `used`. False when put()
  // failed.
  bool AppendBlock(const uint8_t* block, uint32_t used, uint32_t o, uint32_t from, uint32_t lastAt,
                   uint32_t lastItems);
  // The last group and the rest of the output; false when put() failed.
  bool Finish();
  uint64_t total() const { return total_; }

 private:
  bool AppendItems(uint32_t flags, uint32_t count, const uint8_t* items, uint32_t bytes);
  void Progress(uint32_t flags, uint32_t count, const uint8_t* items);
  bool Flush();

  const std::function<bool(const uint8_t*, size_t)>& put_;
  std::unique_ptr<uint8_t[]> out_;
  size_t fill_ = 0;
  uint64_t total_ = 0;
  // The open group: its flag bits, items and their bytes.
  uint32_t openFlags_ = 0;
  uint32_t openCount_ = 0;
  uint32_t openBytes_ = 0;
  uint8_t open_[32];  // 16 bytes of items and room to copy 16 at once
  // Progress: the input offset after the last item, the next mark.
  uint64_t size_;
  uint32_t step_;
  std::vector<uint32_t>* progress_;
  uint64_t at_ = 0;
  uint64_t nextMark_;
};

// The set bits of every byte value (without a popcount instruction the
// builtin is a library call).
struct BitCounts {
  uint8_t ones[256];
  constexpr BitCounts() : ones() {
    for (int f = 0; f < 256; ++f)
      for (int b = 0; b < 8; ++b) ones[f] = static_cast<uint8_t>(ones[f] + ((f >> b) & 1));
  }
};
inline constexpr BitCounts kBitCounts{};

// Bytes of the first k items (k <= 8) of a group with flag byte f: one per
// literal (bit set), two per match.
inline uint32_t ItemBytes(uint32_t f, uint32_t k) {
  const uint32_t mask = (1u << k) - 1;
  return 2 * k - kBitCounts.ones[f & mask & 0xFF];
}

}  // namespace lzss_chunk
