/*
 * Drives the buffered output calls against a real file and checks both what reaches the disk and
 * what stays behind in memory. OutByte and OutBytes collect bytes in the global OutputBuffer, a
 * buffer that becomes full is written out at once, and OutFlush writes the rest. The buffer
 * outlives a single test, so SetUp empties it with OutReset. Written() reads the file back by its
 * host path while file_ is still open, which lets a test compare the disk with OutputBuffer.fill
 * at each step.
 */
#include "compression/output_buffer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/file_results.h"
#include "tests/compression/lzss_samples.h"
#include "tests/support/engine_test.h"

namespace {

class OutputBufferTest : public EngineTest {
 protected:
  // The empty file is created first because OPEN_EXISTING does not create one. FileOpen gets the
  // host path as a Z: name with backslashes, while Written() keeps using dir_ with slashes.
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = RootPath().string();
    std::ofstream(dir_ + "/out").close();
    std::string win = "Z:" + dir_ + "\\out";
    for (char& c : win)
      if (c == '/') c = '\\';
    name_ = win;
    file_ = FileOpen(name_.c_str(), GENERIC_WRITE, 0, OPEN_EXISTING, 0);
    ASSERT_TRUE(IsOpenFile(file_));
    OutReset();
  }
  void TearDown() override {
    if (IsOpenFile(file_)) FileClose(file_);
    EngineTest::TearDown();
  }
  std::vector<uint8_t> Written() const {
    std::ifstream f(dir_ + "/out", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }

  std::string dir_;
  std::string name_;
  FileHandle file_ = kInvalidFile;
};

TEST_F(OutputBufferTest, ExactlyOneBufferIsWrittenByTheLastByte) {
  std::vector<uint8_t> data = lzss_samples::Random(kOutputBufferSize, 1);
  // Stops one byte short of a full buffer, so the file must still be empty afterwards and the
  // single OutByte below triggers the write.
  for (int32_t k = 0; k + 1 < kOutputBufferSize; ++k) ASSERT_EQ(OutByte(file_, data[k]), 0);
  EXPECT_TRUE(Written().empty());
  EXPECT_EQ(OutByte(file_, data.back()), 0);
  EXPECT_EQ(OutputBuffer.fill, 0);
  EXPECT_EQ(Written(), data);
  // The closing flush has nothing left: with no file at all it still succeeds.
  EXPECT_EQ(OutFlush(kInvalidFile), 0);
  EXPECT_EQ(OutFlush(file_), 0);
  EXPECT_EQ(Written().size(), static_cast<size_t>(kOutputBufferSize));
}

TEST_F(OutputBufferTest, FlushWithNothingWaitingMakesNoWrite) {
  EXPECT_EQ(OutFlush(kInvalidFile), 0);
  EXPECT_EQ(OutFlush(file_), 0);
  EXPECT_TRUE(Written().empty());
}

TEST_F(OutputBufferTest, BytesInUnevenPiecesArriveInOrder) {
  std::vector<uint8_t> data = lzss_samples::Mixed(3 * kOutputBufferSize + 777, 2);
  size_t at = 0;
  uint64_t seed = 3;
  while (at < data.size()) {
    // The draw is capped by what is left and may be 0. A draw of 6 sends one byte through OutByte,
    // 7 sends seven through OutBytes, and 0 goes to OutBytes, which must return 0 and leave the
    // position alone.
    int32_t n = static_cast<int32_t>(std::min<size_t>(data.size() - at, lzss_samples::NextRandom(seed) % 200000));
    if (n % 3 == 0 && n > 0) {
      ASSERT_EQ(OutByte(file_, data[at]), 0);
      n = 1;
    } else {
      ASSERT_EQ(OutBytes(file_, data.data() + at, n), n);
    }
    at += static_cast<size_t>(n);
  }
  EXPECT_EQ(OutFlush(file_), 0);
  EXPECT_TRUE(Written() == data);
}

TEST_F(OutputBufferTest, AFailedWriteKeepsTheBytesWaiting) {
  FileClose(file_);
  file_ = FileOpen(name_.c_str(), GENERIC_READ, 0, OPEN_EXISTING, 0);  // cannot be written
  ASSERT_TRUE(IsOpenFile(file_));
  std::vector<uint8_t> data(1000, 0x5A);
  EXPECT_EQ(OutBytes(file_, data.data(), 1000), 1000);
  EXPECT_EQ(OutFlush(file_), kFileWriteFailed);
  EXPECT_EQ(OutputBuffer.fill, 1000);
  // A full buffer whose flush fails takes nothing more and never overruns.
  OutReset();
  std::vector<uint8_t> big(kOutputBufferSize, 1);
  // The bytes do fit, but filling the buffer starts a write that fails, so the result is -1 and
  // not the count. The buffer stays full, and later calls must fail without raising fill.
  EXPECT_EQ(OutBytes(file_, big.data(), kOutputBufferSize), -1);
  EXPECT_EQ(OutputBuffer.fill, kOutputBufferSize);
  EXPECT_EQ(OutByte(file_, 7), kFileWriteFailed);
  EXPECT_EQ(OutBytes(file_, data.data(), 10), -1);
  EXPECT_EQ(OutputBuffer.fill, kOutputBufferSize);
  OutReset();
  EXPECT_EQ(OutputBuffer.fill, 0);
}

TEST_F(OutputBufferTest, AShortWriteIsAFailedWrite) {
  // The file may grow to 1000 bytes only: the flush's write stops short.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // A write at the size limit raises SIGXFSZ, whose default action ends the process. Ignored, it
  // lets the write return an error instead. Only the soft limit is lowered, so the old one can be
  // set again.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::vector<uint8_t> data(5000, 0x33);
  EXPECT_EQ(OutBytes(file_, data.data(), 5000), 5000);
  int flushed = OutFlush(file_);
  int byteAtFull = 0;
  OutReset();
  std::vector<uint8_t> big(kOutputBufferSize - 1, 2);
  EXPECT_EQ(OutBytes(file_, big.data(), kOutputBufferSize - 1), kOutputBufferSize - 1);
  // This byte fills the buffer and so starts the write. It fails, yet the byte is kept: fill is
  // then kOutputBufferSize.
  byteAtFull = OutByte(file_, 2);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(flushed, kFileWriteFailed);
  EXPECT_EQ(byteAtFull, kFileWriteFailed);
  EXPECT_EQ(OutputBuffer.fill, kOutputBufferSize);
  EXPECT_LE(Written().size(), 1000u);
}

}  // namespace
