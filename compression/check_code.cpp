/*
 * Computes the check code from tables built at compile time, either a byte at a time or 16 bytes
 * per step. The running register is shared through CheckCode, so one entry's data must be finished
 * before CheckCodeReset starts the next.
 */
#include "compression/check_code.h"

#include <cstring>

namespace {

constexpr CheckCodeState MakeTables() {
  CheckCodeState s{};
  for (int i = 0; i < 256; ++i) {
    uint16_t x = static_cast<uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit) {
      x = (x & 0x8000) ? static_cast<uint16_t>((x << 1) ^ 0x1021) : static_cast<uint16_t>(x << 1);
    }
    s.table[0][i] = x;
  }
  for (int k = 1; k < kCheckCodeSlices; ++k) {
    for (int i = 0; i < 256; ++i) {
      uint16_t prev = s.table[k - 1][i];
      // Appends one more zero byte to the previous slice's code, as CheckCodeStep would with byte
      // 0.
      s.table[k][i] = static_cast<uint16_t>(s.table[0][prev >> 8] ^ (prev << 8));
    }
  }
  s.reg = 0xFFFF;
  return s;
}

constexpr CheckCodeState kTables = MakeTables();

}  // namespace

constinit CheckCodeState CheckCode = kTables;

void BuildCheckCodeTable() {
  // Copies the tables alone, so a check code in progress keeps its register.
  std::memcpy(CheckCode.table, kTables.table, sizeof CheckCode.table);
}

void CheckCodeReset() { CheckCode.reg = 0xFFFF; }

void CheckCodeUpdate(int byte) { CheckCode.reg = CheckCodeStep(CheckCode.reg, static_cast<uint8_t>(byte)); }

uint16_t CheckCodeAdvance(uint16_t reg, const uint8_t* p, size_t length) {
  const auto& t = CheckCode.table;
  uint32_t crc = reg;
  while (length >= 16) {
    // The 16-bit register merges into the first two bytes; p[0] has 15 bytes behind it and
    // therefore uses table 15.
    crc = t[15][(crc >> 8) ^ p[0]] ^ t[14][(crc & 0xFF) ^ p[1]] ^ t[13][p[2]] ^ t[12][p[3]] ^
          t[11][p[4]] ^ t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^
          t[5][p[10]] ^ t[4][p[11]] ^ t[3][p[12]] ^ t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]];
    p += 16;
    length -= 16;
  }
  while (length--) crc = (t[0][((crc >> 8) ^ *p++) & 0xFF] ^ (crc << 8)) & 0xFFFF;
  return static_cast<uint16_t>(crc);
}

void CheckCodeUpdateBlock(const void* data, size_t length) {
  CheckCode.reg = CheckCodeAdvance(CheckCode.reg, static_cast<const uint8_t*>(data), length);
}

uint16_t CheckCodeValue() { return static_cast<uint16_t>(CheckCode.reg ^ 0xFFFF); }
