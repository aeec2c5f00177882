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
  uint8_t open_[16];
  // Progress: the input offset after the last item, the next mark.
  uint64_t size_;
  uint32_t step_;
  std::vector<uint32_t>* progress_;
  uint64_t at_ = 0;
  uint64_t nextMark_;
};

// Bytes of the first k items (k <= 8) of a group with flag byte f.
inline uint32_t ItemBytes(uint32_t f, uint32_t k) {
  const uint32_t mask = (1u << k) - 1;
  return k + static_cast<uint32_t>(__builtin_popcount(~f & mask));
}

}  // namespace lzss_chunk
