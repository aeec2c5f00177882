// The check code computed bit by bit from its definition (polynomial
// 0x1021, register starting at 0xFFFF, result inverted), without the
// engine's tables, so tests can judge the engine's codes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace support {

inline uint16_t ReferenceCheckCode(const uint8_t* data, size_t n) {
  uint16_t reg = 0xFFFF;
  for (size_t i = 0; i < n; ++i) {
    reg ^= static_cast<uint16_t>(data[i] << 8);
    for (int b = 0; b < 8; ++b)
      reg = (reg & 0x8000) ? static_cast<uint16_t>((reg << 1) ^ 0x1021) : static_cast<uint16_t>(reg << 1);
  }
  return static_cast<uint16_t>(reg ^ 0xFFFF);
}
inline uint16_t ReferenceCheckCode(const std::vector<uint8_t>& data) {
  return ReferenceCheckCode(data.data(), data.size());
}
inline uint16_t ReferenceCheckCode(const std::string& data) {
  return ReferenceCheckCode(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

}  // namespace support
