// The 16-bit check code that guards an entry's stored data: CRC-16 with
// polynomial 0x1021, register starting at 0xFFFF, most significant bit
// first, value = register XOR 0xFFFF (123456789 gives 0xD64E).
// CheckCodeUpdateBlock gives exactly the value of CheckCodeUpdate on each
// byte in turn. The tables are ready before main; BuildCheckCodeTable
// fills them again and may be called any number of times.
#pragma once
#include <cstddef>
#include <cstdint>

// Bytes taken per step by CheckCodeUpdateBlock; table[k] is the code of a
// byte followed by k zero bytes, table[0] the classic 256-entry table.
constexpr int kCheckCodeSlices = 16;

struct CheckCodeState {
  uint16_t table[kCheckCodeSlices][256];
  uint16_t reg;
};

extern CheckCodeState CheckCode;

void BuildCheckCodeTable();
void CheckCodeReset();
void CheckCodeUpdate(int byte);
void CheckCodeUpdateBlock(const void* data, size_t length);
uint16_t CheckCodeValue();

// The register after `length` more bytes, without touching CheckCode.reg
// (the codecs keep the register in a local while they run).
uint16_t CheckCodeAdvance(uint16_t reg, const uint8_t* data, size_t length);

inline uint16_t CheckCodeStep(uint16_t reg, uint8_t byte) {
  return static_cast<uint16_t>(CheckCode.table[0][(reg >> 8) ^ byte] ^ (reg << 8));
}
