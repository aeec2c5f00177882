// A write-behind buffer for a descriptor written in sequence: small writes
// are gathered and go out in one call when the buffer fills or is flushed.
// A failure is kept, so the flush and the close that follow report it too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class WriteBehind {
 public:
  static constexpr size_t kCapacity = 256 * 1024;

  explicit WriteBehind(int fd);

  // Takes n bytes: n, the bytes of this call that reached the file before
  // a failure, or -1 when none did (errno then tells why).
  int64_t Write(const void* data, size_t n);
  // Sends what is gathered; 0 or the error (also one kept from before).
  int Flush();
  size_t Pending() const { return used_; }
  // Drops what is gathered and keeps the error, as a failed send does.
  void Keep(int error) {
    error_ = error;
    used_ = 0;
  }

 private:
  int fd_;
  int error_ = 0;
  size_t used_ = 0;
  std::unique_ptr<uint8_t[]> buffer_;
};
