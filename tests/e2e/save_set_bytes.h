// Save sets written byte by byte, independently of the engine's writer,
// for the tests that feed tlbx crafted or damaged input.
#pragma once
#include <cstdint>
#include <string>

namespace e2e {

// Starts at 0xFFFF, takes each byte from its top bit with polynomial 0x1021 and inverts the
// result. "abc" gives 0xAEB5.
inline uint16_t Crc16Genibus(const std::string& data) {
  uint16_t reg = 0xFFFF;
  for (unsigned char c : data) {
    reg ^= static_cast<uint16_t>(c << 8);
    for (int i = 0; i < 8; ++i) reg = (reg & 0x8000) ? static_cast<uint16_t>((reg << 1) ^ 0x1021) : static_cast<uint16_t>(reg << 1);
  }
  return static_cast<uint16_t>(reg ^ 0xFFFF);
}

// Low byte first: 0x2000 in two bytes is appended as 00 20.
inline void PutLe(std::string& s, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The constructor writes the header and each call appends to it, so blocks stand in call order.
// Nothing checks that order or adds the end block, which lets a test build broken sets.
class SaveSetBytes {
 public:
  SaveSetBytes() { bytes_ = std::string("\x00\x02\x01\x00\x00\x00\x00\x00", 8); }
  SaveSetBytes& Dir(const std::string& name) {
    PutLe(bytes_, 0x2000, 2);
    PutLe(bytes_, name.size() + 1, 2);
    bytes_ += name;
    bytes_.push_back('\0');
    return *this;
  }
  // A stored file entry; lastWrite is a FILETIME.
  SaveSetBytes& File(const std::string& name, const std::string& data, uint32_t attributes = 0x20,
                     uint64_t lastWrite = 132000000000000000ull) {
    PutLe(bytes_, 0x1000, 2);
    // The length counts the closing NUL: "C:\D" is recorded as 5.
    PutLe(bytes_, name.size() + 1, 2);
    bytes_ += name;
    bytes_.push_back('\0');
    PutLe(bytes_, attributes, 4);
    PutLe(bytes_, data.size(), 4);
    PutLe(bytes_, lastWrite, 8);
    PutLe(bytes_, lastWrite, 8);
    PutLe(bytes_, lastWrite, 8);
    PutLe(bytes_, 0, 2);  // stored
    PutLe(bytes_, 0, 2);
    // Stored data has the same length as the file, so the size written above appears again.
    PutLe(bytes_, data.size(), 4);
    bytes_ += data;
    PutLe(bytes_, Crc16Genibus(data), 2);
    return *this;
  }
  SaveSetBytes& Raw(const std::string& raw) {
    bytes_ += raw;
    return *this;
  }
  SaveSetBytes& End() {
    bytes_ += std::string("\xff\xff\x00\x00", 4);
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace e2e
