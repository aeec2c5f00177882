/*
 * Compares the table-driven 16-bit check code with fixed values and with a reference that uses no
 * table. The code can be fed by block or byte by byte, and both ways must agree and may be mixed
 * within one message. The register and the table are global: a reset starts a new message, while a
 * table build affects every later calculation.
 */
#include "compression/check_code.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/compression/lzss_samples.h"
#include "tests/support/reference_check_code.h"

namespace {

// The CRC computed bit by bit over the whole message, without any table.
uint16_t BitwiseCode(const uint8_t* data, size_t n) { return support::ReferenceCheckCode(data, n); }

uint16_t BlockCode(const void* data, size_t n) {
  CheckCodeReset();
  CheckCodeUpdateBlock(data, n);
  return CheckCodeValue();
}

uint16_t ByteCode(const uint8_t* data, size_t n) {
  CheckCodeReset();
  for (size_t k = 0; k < n; ++k) CheckCodeUpdate(data[k]);
  return CheckCodeValue();
}

TEST(CheckCodeTest, KnownValues) {
  BuildCheckCodeTable();
  const struct {
    std::string text;
    uint16_t code;
  } cases[] = {{"", 0x0000}, {"abc", 0xAEB5}, {"123456789", 0xD64E}};
  for (const auto& c : cases) {
    EXPECT_EQ(BlockCode(c.text.data(), c.text.size()), c.code) << c.text;
    EXPECT_EQ(ByteCode(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size()), c.code) << c.text;
  }
}

TEST(CheckCodeTest, BlockEqualsByteByByteAtEveryLengthAndAlignment) {
  std::vector<uint8_t> data = lzss_samples::Random(4096, 3);
  for (size_t offset = 0; offset < 8; ++offset) {
    // Length 0 is included, and the eight start offsets cover every alignment within an eight-byte
    // word.
    for (size_t n = 0; n + offset <= 300; ++n) {
      const uint8_t* p = data.data() + offset;
      uint16_t expected = BitwiseCode(p, n);
      ASSERT_EQ(BlockCode(p, n), expected) << offset << " " << n;
      ASSERT_EQ(ByteCode(p, n), expected) << offset << " " << n;
    }
  }
}

TEST(CheckCodeTest, BlocksInPiecesContinueTheSameRegister) {
  std::vector<uint8_t> data = lzss_samples::Mixed(1 << 20, 4);
  const uint16_t whole = BitwiseCode(data.data(), data.size());
  CheckCodeReset();
  size_t at = 0;
  uint64_t seed = 5;
  while (at < data.size()) {
    size_t n = std::min<size_t>(data.size() - at, lzss_samples::NextRandom(seed) % 40000);
    CheckCodeUpdateBlock(data.data() + at, n);
    // A draw of zero would make no progress, so one byte goes through the single-byte update
    // instead, which also mixes both ways of feeding the register.
    if (at < data.size() && n == 0) CheckCodeUpdate(data[at++]);
    at += n;
    // Reading the value leaves the register as it was.
    CheckCodeValue();
  }
  EXPECT_EQ(CheckCodeValue(), whole);
  EXPECT_EQ(CheckCodeValue(), whole);
}

TEST(CheckCodeTest, BuildFillsTheTable) {
  // Damaging entries first proves that the build rewrites them rather than relying on an earlier
  // build.
  CheckCode.table[0][0x41] ^= 0x1234;
  CheckCode.table[7][0x99] = 0;
  BuildCheckCodeTable();
  for (int i = 0; i < 256; ++i) {
    // table[0][i] is the register after byte i from a zero register.
    uint16_t x = static_cast<uint16_t>(i << 8);
    // For i = 1, seven shifts turn 0x0100 into 0x8000; the eighth drops the top bit and leaves
    // 0x1021.
    for (int bit = 0; bit < 8; ++bit) x = (x & 0x8000) ? static_cast<uint16_t>((x << 1) ^ 0x1021) : static_cast<uint16_t>(x << 1);
    ASSERT_EQ(CheckCode.table[0][i], x) << i;
  }
  std::vector<uint8_t> data = lzss_samples::Text(100000, 6);
  // The loop above checks row 0 only, so the other rows are judged through the result of a long
  // block.
  EXPECT_EQ(BlockCode(data.data(), data.size()), BitwiseCode(data.data(), data.size()));
}

}  // namespace
