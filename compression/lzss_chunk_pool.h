// Fixed-size buffers of one chunked encoding, handed out again as they come
// back. Blocks and snapshots are made on the encoder threads and let go on
// the calling thread; from the allocator each thread's memory would stay in
// that thread's own arena, held twice over.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace lzss_chunk {

class BufferPool {
 public:
  explicit BufferPool(size_t size) : size_(size) {}
  ~BufferPool() {
    for (void* p : free_) ::operator delete(p);
  }
  BufferPool(const BufferPool&) = delete;
  BufferPool& operator=(const BufferPool&) = delete;

  void* Get() {
    {
      std::lock_guard<std::mutex> lk(mu_);
      if (!free_.empty()) {
        void* p = free_.back();
        free_.pop_back();
        return p;
      }
    }
    return ::operator new(size_);
  }
  void Put(void* p) {
    std::lock_guard<std::mutex> lk(mu_);
    free_.push_back(p);
  }

 private:
  size_t size_;
  std::mutex mu_;
  std::vector<void*> free_;
};

}  // namespace lzss_chunk
