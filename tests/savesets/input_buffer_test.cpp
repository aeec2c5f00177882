/*
 * Reads files back through the buffered source, a byte at a time with SrcByte or in blocks with
 * SrcRead, and checks that the bytes arrive once and in order. The buffer is one shared record,
 * InputBuffer, so SrcReset comes before the first read of each newly opened file. The end of the
 * data shows as -1 from SrcByte and as a short count from SrcRead.
 */
#include "savesets/input_buffer.h"

#include <random>

#include "tests/savesets/save_set_fixture.h"

namespace {

class InputBufferTest : public SaveSetFixture {
 protected:
  FileHandle OpenSource(const Bytes& content) {
    WriteHostFile(OnC("SRC.BIN"), content);
    FileHandle f = FileOpen("C:\\SRC.BIN", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    EXPECT_TRUE(IsOpenFile(f));
    // Only the latest handle is remembered, so a test that opens several files closes each one
    // itself.
    opened_ = f;
    return f;
  }
  void TearDown() override {
    if (IsOpenFile(opened_)) FileClose(opened_);
    SaveSetFixture::TearDown();
  }
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  static Bytes Pattern(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& c : b) c = static_cast<uint8_t>(gen());
    return b;
  }
  FileHandle opened_ = kInvalidFile;
};

// The LZSS encoder's opening: 18 bytes asked for from a 10-byte file.
TEST_F(InputBufferTest, ShortFileIsHandedOutOnce) {
  const Bytes content = Pattern(10, 1);
  FileHandle f = OpenSource(content);
  SrcReset();
  uint8_t first[18] = {};
  ASSERT_EQ(SrcRead(f, first, 18), 10);
  EXPECT_TRUE(std::equal(content.begin(), content.end(), first));
  // Asked twice, because the end has to stay the end once it is reached.
  EXPECT_EQ(SrcByte(f), -1);
  EXPECT_EQ(SrcByte(f), -1);
  EXPECT_EQ(SrcRead(f, first, 5), 0);
}

TEST_F(InputBufferTest, ExactlyOneFullFill) {
  const Bytes content = Pattern(kInputBufferSize, 2);
  FileHandle f = OpenSource(content);
  SrcReset();
  ASSERT_EQ(SrcByte(f), content[0]);
  // The fill got all it asked for, so lastFill stays 0 although the file holds nothing more.
  EXPECT_EQ(InputBuffer.lastFill, 0);
  EXPECT_EQ(InputBuffer.count, kInputBufferSize);
  // One byte is already taken and one is left for the SrcByte below, hence the size less 2.
  Bytes rest(kInputBufferSize - 2);
  ASSERT_EQ(SrcRead(f, rest.data(), static_cast<int32_t>(rest.size())), kInputBufferSize - 2);
  EXPECT_TRUE(std::equal(rest.begin(), rest.end(), content.begin() + 1));
  ASSERT_EQ(SrcByte(f), content.back());
  // Used up: the next call fills again, gets nothing, and ends.
  EXPECT_EQ(InputBuffer.filled, 0);
  EXPECT_EQ(SrcByte(f), -1);
  EXPECT_EQ(InputBuffer.count, 0);
  EXPECT_EQ(InputBuffer.lastFill, 1);
}

// Any mix of byte and block reads gives every byte once, in order, across
// several fills, whatever the read sizes.
TEST_F(InputBufferTest, MixedReadsDeliverTheFileInOrder) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{kInputBufferSize - 1}, size_t{kInputBufferSize + 1},
                      size_t{3 * kInputBufferSize + 12345}}) {
    SCOPED_TRACE(size);
    const Bytes content = Pattern(size, static_cast<uint32_t>(size));
    FileHandle f = OpenSource(content);
    SrcReset();
    std::mt19937 gen(7);
    Bytes got;
    for (;;) {
      if (gen() % 3 == 0) {
        int c = SrcByte(f);
        if (c < 0) break;
        got.push_back(static_cast<uint8_t>(c));
      } else {
        // From 0 to kInputBufferSize + 999 bytes, so one request can be larger than the whole
        // buffer.
        int32_t want = static_cast<int32_t>(gen() % (kInputBufferSize + 1000));
        Bytes piece(static_cast<size_t>(want));
        int32_t n = SrcRead(f, piece.data(), want);
        ASSERT_GE(n, 0);
        ASSERT_LE(n, want);
        got.insert(got.end(), piece.begin(), piece.begin() + n);
        // A short count means the end. A request for 0 bytes returns 0, is not short, and the loop
        // goes on.
        if (n < want) break;
      }
    }
    EXPECT_EQ(got.size(), content.size());
    EXPECT_TRUE(got == content);
    EXPECT_EQ(SrcByte(f), -1);
    FileClose(f);
    // Keeps TearDown from closing the same handle a second time.
    opened_ = kInvalidFile;
  }
}

TEST_F(InputBufferTest, FailedFillEndsTheFile) {
  SrcReset();
  uint8_t d[4];
  EXPECT_EQ(SrcByte(kInvalidFile), -1);
  // count keeps the failed read's -1, yet SrcRead reports 0 bytes, so callers see an ordinary end
  // of file.
  EXPECT_EQ(InputBuffer.count, -1);
  EXPECT_EQ(SrcRead(kInvalidFile, d, 4), 0);
}

}  // namespace
