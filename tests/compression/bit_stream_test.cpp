/*
 * Checks the bit writer and bit reader separately, then against each other. Bits gather into bytes
 * in the output buffer, FinishBits pads the last one with zeros, and a flush moves the bytes to a
 * file. The reader takes bytes from the input buffer, which is either loaded directly from memory
 * or filled from volumes on disk. Writer, reader, both buffers and the check code are global, so
 * each must be reset before a new stream begins.
 */
#include "compression/bit_stream.h"

#include <gtest/gtest.h>

#include <utility>

#include "shell/file_results.h"
#include "tests/compression/dict_fixture.h"
#include "tests/compression/lzss_samples.h"

namespace {

using namespace dict_test;

class BitStreamTest : public DictFixture {
 protected:
  void SetUp() override {
    DictFixture::SetUp();
    // The empty file has to exist first, because OPEN_EXISTING does not create one.
    Put("bits", {});
    out_ = FileOpen(Win("bits").c_str(), GENERIC_WRITE, 0, OPEN_EXISTING, 0);
    ASSERT_TRUE(IsOpenFile(out_));
    OutReset();
    BitWriterReset();
  }
  void TearDown() override {
    if (IsOpenFile(out_)) FileClose(out_);
    DictFixture::TearDown();
  }
  // What reached the file once the output buffer is flushed.
  Bytes Written() {
    // FinishBits only completes the last byte in the output buffer, so the file is incomplete
    // until this flush.
    EXPECT_EQ(OutFlush(out_), 0);
    return Get("bits");
  }

  FileHandle out_ = kInvalidFile;
};

TEST_F(BitStreamTest, BitsArePackedMostSignificantFirst) {
  // 1, then 0x41 in 8 bits, then 5 in 3 bits: 1 0100 0001 101, zero-filled.
  EXPECT_EQ(PutFlagBit(out_, 1), 0);
  EXPECT_EQ(PutBits(out_, 8, 0x41), 0);
  EXPECT_EQ(PutBits(out_, 3, 5), 0);
  // Of the 12 bits put so far, 8 made a whole byte; the other 4 wait for FinishBits, which raises
  // the count to 2.
  EXPECT_EQ(BitWriter.bytesEmitted, 1u);
  EXPECT_EQ(FinishBits(out_), 0);
  EXPECT_EQ(BitWriter.bytesEmitted, 2u);
  EXPECT_EQ(Written(), B({0xA0, 0xD0}));
}

TEST_F(BitStreamTest, OnlyTheLowCountBitsOfAValueAreWritten) {
  EXPECT_EQ(PutBits(out_, 4, 0xFFF3), 0);  // 0011
  EXPECT_EQ(PutFlagBit(out_, 7), 0);       // any non-zero bit is a 1
  EXPECT_EQ(PutBits(out_, 16, 0xABCD), 0);
  EXPECT_EQ(PutBits(out_, 3, 0), 0);
  // 4 + 1 + 16 + 3 is 24 bits, exactly three bytes, so no padding is added here.
  EXPECT_EQ(FinishBits(out_), 0);
  // 0011 1 1010101111001101 000 -> 0011 1101 | 0101 1110 | 0110 1000
  EXPECT_EQ(Written(), B({0x3D, 0x5E, 0x68}));
}

TEST_F(BitStreamTest, FinishBitsCompletesOnlyAPartlyFilledByte) {
  struct Case {
    int bits;  // written before FinishBits, all ones
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {0, {}},          {8, B({0xFF})},       {16, B({0xFF, 0xFF})}, {1, B({0x80})},
      {3, B({0xE0})},   {7, B({0xFE})},       {9, B({0xFF, 0x80})},  {15, B({0xFF, 0xFE})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    // Every case needs an empty file and a fresh writer, or bytes and counts of the previous case
    // would show up in its result.
    FileClose(out_);
    Put("bits", {});
    out_ = FileOpen(Win("bits").c_str(), GENERIC_WRITE, 0, OPEN_EXISTING, 0);
    OutReset();
    BitWriterReset();
    for (int i = 0; i < c.bits; ++i) ASSERT_EQ(PutFlagBit(out_, 1), 0);
    EXPECT_EQ(FinishBits(out_), 0);
    EXPECT_EQ(BitWriter.bytesEmitted, c.expected.size());
    EXPECT_EQ(FinishBits(out_), 0);  // nothing more to complete
    EXPECT_EQ(BitWriter.bytesEmitted, c.expected.size());
    EXPECT_EQ(Written(), c.expected);
  }
}

TEST_F(BitStreamTest, AFailedWriteIsReportedAs1013) {
  FileClose(out_);
  // A handle opened for reading only makes any write to the file fail.
  out_ = FileOpen(Win("bits").c_str(), GENERIC_READ, 0, OPEN_EXISTING, 0);
  // The byte that fills the output buffer is written at once, and fails.
  OutputBuffer.fill = kOutputBufferSize - 1;
  EXPECT_EQ(PutBits(out_, 12, 0xABC), kFileWriteFailed);
  OutReset();
  BitWriterReset();
  OutputBuffer.fill = kOutputBufferSize - 1;
  // Three bits complete no byte, so nothing is written and the call succeeds; the failure appears
  // when FinishBits pads them to a full byte.
  EXPECT_EQ(PutBits(out_, 3, 1), 0);
  EXPECT_EQ(FinishBits(out_), kFileWriteFailed);
  OutReset();
  BitWriterReset();
  OutputBuffer.fill = kOutputBufferSize - 1;
  // Seven bits stay pending, so the eighth completes the byte and its call is the one that reports
  // the failure.
  for (int i = 0; i < 7; ++i) ASSERT_EQ(PutFlagBit(out_, 0), 0);
  EXPECT_EQ(PutFlagBit(out_, 1), kFileWriteFailed);
  OutReset();
}

TEST_F(BitStreamTest, TheReaderGivesBackWhatTheWriterWrote) {
  uint64_t seed = 5;
  std::vector<std::pair<int, uint32_t>> items;
  for (int i = 0; i < 20000; ++i) {
    int count = 1 + static_cast<int>(lzss_samples::NextRandom(seed) % 16);
    // The mask keeps the value within its width, since the writer drops higher bits and the
    // comparison after reading would then fail.
    uint32_t value = static_cast<uint32_t>(lzss_samples::NextRandom(seed)) & ((1u << count) - 1);
    items.push_back({count, value});
    ASSERT_EQ(count == 1 ? PutFlagBit(out_, static_cast<int>(value)) : PutBits(out_, count, value), 0);
  }
  ASSERT_EQ(FinishBits(out_), 0);
  const Bytes stream = Written();
  ASSERT_EQ(stream.size(), BitWriter.bytesEmitted);

  LoadMemorySaveSet(stream);
  const SaveSetSource src = MemorySource();
  CheckCodeReset();
  BitReaderReset(static_cast<int64_t>(stream.size()));
  for (const auto& [count, value] : items)
    ASSERT_EQ(count == 1 ? GetBit(src) : GetBits(src, count), static_cast<int>(value));
  // The check code holds every byte fetched, and only those.
  EXPECT_EQ(CheckCodeValue(), CodeOf(stream));
  // The last byte counts as fetched even if some of its padding bits were never read.
  EXPECT_EQ(BitReader.bytesLeft, 0);
}

TEST_F(BitStreamTest, ReaderTakesBitsFromSevenDownAndSpansBytes) {
  LoadMemorySaveSet(B({0xA0, 0xD0}));
  const SaveSetSource src = MemorySource();
  CheckCodeReset();
  BitReaderReset();
  EXPECT_EQ(GetBit(src), 1);
  EXPECT_EQ(BitReader.bitsLeft, 7);
  // The 7 bits left of 0xA0 (0100000) and the top bit of 0xD0 (1) give 0100 0001.
  EXPECT_EQ(GetBits(src, 8), 0x41);  // spans the two bytes
  EXPECT_EQ(CheckCodeValue(), CodeOf(B({0xA0, 0xD0})));
  EXPECT_EQ(GetBits(src, 3), 5);
  EXPECT_EQ(GetBits(src, 4), 0);
  EXPECT_EQ(GetBit(src), -1);  // the save set has ended
}

TEST_F(BitStreamTest, ReaderStopsAtItsByteLimit) {
  LoadMemorySaveSet(B({0xFF, 0x0F, 0x33}));
  const SaveSetSource src = MemorySource();
  CheckCodeReset();
  BitReaderReset(2);
  EXPECT_EQ(GetBits(src, 12), 0xFF0);
  EXPECT_EQ(GetBits(src, 4), 0xF);
  // The two allowed bytes are used up by 12 + 4 bits, so the reader reports the end although
  // another byte is in the buffer.
  EXPECT_EQ(GetBit(src), -1);
  EXPECT_EQ(InputBuffer.pos, 2);  // the third byte is left for the next read
  EXPECT_EQ(CheckCodeValue(), CodeOf(B({0xFF, 0x0F})));
}

TEST_F(BitStreamTest, ReaderFollowsTheSaveSetIntoTheNextVolume) {
  Put("SET.001", B({0xA0}));
  Put("SET.002", B({0xD0}));
  TestHost host;
  host.PressContinue();
  host.PressContinue();
  std::string setName = Win("SET");
  uint32_t flags = 0;
  ResetMediaState();
  SaveSet s{};
  s.file = kInvalidFile;
  ASSERT_EQ(OpenVolume(nullptr, s, flags, 1, kPurposeRestore, setName.c_str()), 1u);
  ReadBuffered = 1;
  SrcReset();
  // The source keeps pointers to flags, the set name and s, so all three must outlive the reads.
  // Each volume holds one byte, so the 8-bit read below has to change volumes in the middle of a
  // value.
  SaveSetSource src{nullptr, &flags, setName.c_str(), &s};
  BitReaderReset();
  EXPECT_EQ(GetBit(src), 1);
  EXPECT_EQ(GetBits(src, 8), 0x41);
  EXPECT_EQ(s.volumeNumber, 2u);
  EXPECT_EQ(GetBits(src, 3), 5);
  if (IsOpenFile(s.file)) FileClose(s.file);
}

}  // namespace
