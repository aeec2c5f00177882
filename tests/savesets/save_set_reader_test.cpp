/*
 * Checks how a save set spread over numbered volume files is read back. The tests write raw bytes
 * as volume files, open volume 1 and then call the reader functions on one shared SaveSet. That
 * SaveSet carries the open file and the volume number from call to call, so the order of the reads
 * matters, and a read that runs out of bytes moves it on to the next volume. The media calls
 * recorded by the host show when a further volume was asked for and whether a dialog appeared.
 */
#include "savesets/save_set_reader.h"

#include <random>

#include "tests/savesets/save_set_fixture.h"

namespace {

class SaveSetReaderTest : public SaveSetFixture {
 protected:
  // The number is padded to three digits, so k = 2 gives NAME.002 next to the job's save set name
  // C:\BK\NAME. An existing file is replaced, which lets loops reuse volume 1.
  void WriteVolume(int k, const Bytes& bytes) {
    char name[32];
    std::snprintf(name, sizeof name, "BK/NAME.%03d", k);
    WriteHostFile(OnC(name), bytes);
  }
  static Bytes Header() { return {0x00, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}; }
  // Values run on from the start value and wrap at 256, so a byte tells its place in the stream:
  // Counting(10, 10) continues Counting(0, 10) in the next volume.
  static Bytes Counting(size_t from, size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(from + i);
    return b;
  }
};

// The second byte decides here: 0x02 is accepted even with other values around it, while 0x03 or
// the swapped pair 02 00 is refused. Seven bytes or none cannot fill the 8-byte header, so these
// cases fail through the missing volume 2 instead.
TEST_F(SaveSetReaderTest, HeaderAcceptance) {
  struct Case {
    Bytes volume1;
    int expected;
  } cases[] = {
      {Header(), 1},
      {{0x7F, 0x02, 0x09, 0x00, 0xAA, 0xBB, 0xCC, 0xDD}, 1},
      {{0x00, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, 2},
      {{0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, 2},
      {{0x00, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00}, 2},
      {{}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.volume1));
    TestHost host;
    WriteVolume(1, c.volume1);
    std::filesystem::remove(OnC("BK/NAME.002"));
    ASSERT_EQ(OpenForReading(), 1u);
    EXPECT_EQ(ReadHeaderBlock(kPurposeRestore, Source()), c.expected);
    // A short volume 1 leads to a request for volume 2, which is missing:
    // the dialog is shown without an error box and cancelled here.
    const auto calls = host.MediaCalls();
    if (c.volume1.size() < 8) {
      ASSERT_EQ(calls.size(), 2u);
      EXPECT_TRUE(calls[1].shown);
      EXPECT_TRUE(calls[1].errorTexts.empty());
      EXPECT_EQ(calls[1].status, 2u);
    } else {
      // A complete header with wrong contents is refused on its own, without asking for another
      // volume.
      EXPECT_EQ(calls.size(), 1u);
    }
    if (IsOpenFile(s_.file)) FileClose(s_.file);
    // TearDown closes the handle if it still looks open, so it is cleared here to prevent a second
    // close.
    s_.file = kInvalidFile;
  }
}

// The head 00 10 07 00 is cut after its first byte. The reader has to join the two parts before it
// takes the id and the length 7 from them, and it finds volume 2 without showing a dialog.
TEST_F(SaveSetReaderTest, BlockHeadSplitOnePlusThree) {
  TestHost host;
  WriteVolume(1, Concat({Header(), {0x00}}));
  WriteVolume(2, {0x10, 0x07, 0x00});
  ASSERT_EQ(OpenForReading(), 1u);
  ASSERT_EQ(ReadHeaderBlock(kPurposeRestore, Source()), 1);
  BlockHead head{};
  ASSERT_EQ(ReadBlockHead(kPurposeRestore, &head, Source()), 1);
  EXPECT_EQ(head.id, kFileBlockId);
  EXPECT_EQ(head.nameLength, 7);
  const auto calls = host.MediaCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].volumeNumber, 2u);
  EXPECT_FALSE(calls[1].shown);
  EXPECT_EQ(s_.volumeNumber, 2u);
}

// The next volume is opened only when a byte from it is needed. Reading exactly the 10 bytes of
// volume 1 leaves one media call; the following single byte causes the second.
TEST_F(SaveSetReaderTest, ReadEndingAtAVolumeEndDoesNotOpenTheNext) {
  TestHost host;
  WriteVolume(1, Counting(0, 10));
  WriteVolume(2, Counting(10, 10));
  ASSERT_EQ(OpenForReading(), 1u);
  uint8_t d[10];
  ASSERT_EQ(SaveSetRead(kPurposeView, d, 10, Source()), 10);
  EXPECT_EQ(host.MediaCalls().size(), 1u);
  EXPECT_EQ(SaveSetByte(kPurposeView, Source()), 10);
  EXPECT_EQ(host.MediaCalls().size(), 2u);
}

TEST_F(SaveSetReaderTest, SkipAcrossThreeVolumes) {
  TestHost host;
  WriteVolume(1, Counting(0, 10));
  WriteVolume(2, Counting(10, 10));
  WriteVolume(3, Counting(20, 10));
  ASSERT_EQ(OpenForReading(kPurposeView), 1u);
  uint8_t d[5];
  ASSERT_EQ(SaveSetRead(kPurposeView, d, 5, Source()), 5);
  // From position 5 the skip uses the 5 bytes left in volume 1, the 10 of volume 2 and 5 of volume
  // 3, so the next byte is number 25.
  ASSERT_EQ(SaveSetSkip(kPurposeView, 20, Source()), 1);
  EXPECT_EQ(s_.volumeNumber, 3u);
  EXPECT_EQ(FileTell(s_.file), 5);
  EXPECT_EQ(SaveSetByte(kPurposeView, Source()), 25);
  EXPECT_EQ(host.MediaCalls().size(), 3u);
  // Past the end with no volume 4: the request is cancelled, the skip fails.
  EXPECT_EQ(SaveSetSkip(kPurposeView, 10, Source()), 2);
}

// Positions and distances are 64-bit: a sparse volume of 5 GiB.
TEST_F(SaveSetReaderTest, SkipBeyondFourGigabytes) {
  TestHost host;
  const uint64_t big = 5ull << 30;
  WriteVolume(1, {});
  std::filesystem::resize_file(OnC("BK/NAME.001"), big);
  WriteVolume(2, Counting(0, 4));
  ASSERT_EQ(OpenForReading(kPurposeView), 1u);
  // Cut to 32 bits, this distance would end 3 bytes short of 1 GiB instead of 5 GiB. The next skip
  // of 5 takes the last 3 bytes of volume 1 and 2 of volume 2, which makes the following byte 2.
  ASSERT_EQ(SaveSetSkip(kPurposeView, static_cast<int64_t>(big - 3), Source()), 1);
  EXPECT_EQ(FileTell(s_.file), static_cast<int64_t>(big - 3));
  ASSERT_EQ(SaveSetSkip(kPurposeView, 5, Source()), 1);
  EXPECT_EQ(s_.volumeNumber, 2u);
  EXPECT_EQ(SaveSetByte(kPurposeView, Source()), 2);
}

// Two kinds of failure are told apart: a bad length or a name without its NUL sets the damaged
// flag, while a stream that merely ends too early does not. The longest accepted name is 260 bytes
// with its NUL, here 3 + 256 + 1.
TEST_F(SaveSetReaderTest, BlockNamesAreCheckedAndNeverOverrun) {
  struct Case {
    uint32_t length;     // as the block head gives it
    Bytes stream;        // what follows the block head
    int expected;
    bool damaged;
  } cases[] = {
      {7, Concat({Text("C:\\D\\X"), Bytes(40, 0x11)}), 1, false},
      {0, Bytes(60, 'x'), 2, true},
      {261, Bytes(300, 'x'), 2, true},
      {0xFFFF, Bytes(300, 'x'), 2, true},
      {0x10007, Concat({Text("C:\\D\\X"), Bytes(40, 0x11)}), 1, false},  // low 16 bits count
      {6, Concat({Text("C:\\D\\X", false), Bytes(40, 0x11)}), 2, true},  // no NUL at its end
      {260, Concat({Text(("C:\\" + std::string(256, 'L')).c_str()), Bytes(40, 0x11)}), 1, false},
      {7, Text("C:\\D\\X"), 2, false},  // the FileInfo is missing
      {7, Text("C:\\D"), 2, false},       // the name is cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    TestHost host;
    WriteVolume(1, c.stream);
    ASSERT_EQ(OpenForReading(), 1u);
    char buffer[kMaxPath + 64];
    std::memset(buffer, 0x5A, sizeof buffer);
    FileInfo info{};
    // Starting from the opposite of the expected value proves that the call sets the flag itself,
    // on success as well as on failure.
    bool damaged = !c.damaged;
    EXPECT_EQ(ReadFileEntry(kPurposeRestore, &info, buffer, c.length, Source(), &damaged),
              c.expected);
    EXPECT_EQ(damaged, c.damaged);
    for (size_t i = kMaxPath; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0x5A) << i;
    // The buffer was filled with 0x5A, so a NUL found here was put there by the reader. Failed
    // reads must leave a terminated string too.
    EXPECT_NE(std::memchr(buffer, 0, kMaxPath), nullptr);
    if (c.expected == 1) {
      EXPECT_EQ(std::strlen(buffer) + 1, c.length & 0xFFFF);
      EXPECT_EQ(info.attributes, 0x11111111u);
    }
    // A refused length reads nothing.
    if (c.length == 0 || (c.length & 0xFFFF) > kMaxPath) {
      EXPECT_EQ(FileTell(s_.file), 0);
    }
    FileClose(s_.file);
    s_.file = kInvalidFile;
  }
}

TEST_F(SaveSetReaderTest, BufferedReadsFollowVolumes) {
  TestHost host;
  const Bytes stream = Counting(0, 3 * kInputBufferSize / 2 + 77);
  // Volume 1 is 5 bytes longer than the input buffer size, so the volume end does not fall on a
  // multiple of that size.
  const size_t cut = kInputBufferSize + 5;
  WriteVolume(1, Bytes(stream.begin(), stream.begin() + cut));
  WriteVolume(2, Bytes(stream.begin() + cut, stream.end()));
  ASSERT_EQ(OpenForReading(kPurposeTest), 1u);
  ReadBuffered = 1;
  SrcReset();
  Bytes got(stream.size());
  ASSERT_EQ(SaveSetByte(kPurposeTest, Source()), 0);
  ASSERT_EQ(SaveSetRead(kPurposeTest, got.data() + 1, static_cast<int32_t>(cut - 3), Source()),
            static_cast<int32_t>(cut - 3));
  // These four single reads cover the last two bytes of volume 1 and the first two of volume 2.
  // The block reads before and after them must join up without a gap or a repeated byte.
  for (size_t i = cut - 2; i < cut + 2; ++i) {
    int c = SaveSetByteInline(kPurposeTest, Source());
    ASSERT_GE(c, 0);
    got[i] = static_cast<uint8_t>(c);
  }
  const int32_t rest = static_cast<int32_t>(stream.size() - cut - 2);
  ASSERT_EQ(SaveSetRead(kPurposeTest, got.data() + cut + 2, rest, Source()), rest);
  // Byte 0 was checked through the return value above and not stored by that read.
  got[0] = 0;
  EXPECT_TRUE(got == stream);
  EXPECT_EQ(s_.volumeNumber, 2u);
  EXPECT_EQ(SaveSetByte(kPurposeTest, Source()), -1);
  ReadBuffered = 0;
}

// The append scan of a save set without its end block: a missing next
// volume is asked for again and never created.
TEST_F(SaveSetReaderTest, AppendScanNeverCreatesVolumes) {
  TestHost host;
  WriteVolume(1, Concat({Header(), {0x00, 0x20, 0x05, 0x00}, Text("C:\\D")}));
  host.PressContinue();  // volume 1
  ASSERT_EQ(OpenVolume(nullptr, s_, job_.flags, 1, kPurposeBackup, job_.saveSetName), 1u);
  ASSERT_EQ(ReadHeaderBlock(kPurposeBackup, Source()), 1);
  BlockHead head{};
  ASSERT_EQ(ReadBlockHead(kPurposeBackup, &head, Source()), 1);
  char name[kMaxPath];
  ASSERT_EQ(ReadBlockName(kPurposeBackup, name, head.nameLength, Source()), 1);
  // Two confirmations while volume 2 is missing give two error texts within the same media call,
  // and the cancel then ends it with status 2.
  host.PressContinue();
  host.PressContinue();
  host.PressCancel();
  EXPECT_EQ(ReadBlockHead(kPurposeBackup, &head, Source()), 2);
  EXPECT_FALSE(std::filesystem::exists(OnC("BK/NAME.002")));
  const auto calls = host.MediaCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[1].shown);
  EXPECT_EQ(calls[1].errorTexts, (std::vector<std::string>{msg(30), msg(30)}));
  EXPECT_EQ(calls[1].status, 2u);
}

TEST_F(SaveSetReaderTest, AppendScanOpensAnExistingNextVolume) {
  TestHost host;
  WriteVolume(1, Concat({Header(), {0x00}}));
  WriteVolume(2, {0x20, 0x05, 0x00});
  host.PressContinue();
  host.PressContinue();
  ASSERT_EQ(OpenVolume(nullptr, s_, job_.flags, 1, kPurposeBackup, job_.saveSetName), 1u);
  ASSERT_EQ(ReadHeaderBlock(kPurposeBackup, Source()), 1);
  BlockHead head{};
  ASSERT_EQ(ReadBlockHead(kPurposeBackup, &head, Source()), 1);
  EXPECT_EQ(head.id, kDirBlockId);
  EXPECT_EQ(s_.volumeNumber, 2u);
  EXPECT_TRUE(host.MediaCalls()[1].errorTexts.empty());
}

// Damaged volumes of every kind: a small block loop over random, cut and
// empty volume files ends with a failure, never reads past its buffers and
// never loops forever (each further volume is asked for and cancelled).
TEST_F(SaveSetReaderTest, DamagedVolumesFailCleanly) {
  std::mt19937 gen(12345);
  const Bytes good = Concat({Header(), {0x00, 0x10, 0x07, 0x00}, Text("C:\\D\\X"), Bytes(36, 0),
                             {0x03, 0, 0, 0}, Text("abc", false), {0xB5, 0xAE}, {0xFF, 0xFF, 0, 0}});
  // The good stream has 68 bytes, so rounds 0 to 67 cut it at each length from 0 to 67. Later
  // rounds use up to 399 random bytes; the fixed seed makes a failing round repeatable.
  for (int round = 0; round < 300; ++round) {
    Bytes volume;
    if (round < static_cast<int>(good.size())) {
      volume.assign(good.begin(), good.begin() + round);  // every truncation
    } else {
      volume.resize(gen() % 400);
      for (auto& b : volume) b = static_cast<uint8_t>(gen());
      if (round % 2 == 0 && volume.size() > 8) {
        volume[1] = 0x02;
        volume[8] = 0;
        volume[9] = static_cast<uint8_t>(gen() % 2 ? 0x10 : 0x20);
      }
    }
    TestHost host;
    WriteVolume(1, volume);
    ASSERT_EQ(OpenForReading(kPurposeView), 1u);
    int steps = 0;
    if (ReadHeaderBlock(kPurposeView, Source()) == 1) {
      for (; steps < 100; ++steps) {
        BlockHead head{};
        if (ReadBlockHead(kPurposeView, &head, Source()) != 1) break;
        char name[kMaxPath + 16];
        std::memset(name, 0x5A, sizeof name);
        FileInfo info{};
        // An id that is neither a file nor a directory block keeps this 2 and ends the loop, the
        // end block included.
        int r = 2;
        if (head.id == kFileBlockId) {
          r = ReadFileEntry(kPurposeView, &info, name, head.nameLength, Source());
          // The 2 stands for the check code after the data. The sum is made in 64 bits because a
          // random data size can be as large as 0xFFFFFFFF, which would wrap to 1 in 32 bits.
          if (r == 1) r = SaveSetSkip(kPurposeView, int64_t{info.dataSize} + 2, Source());
        } else if (head.id == kDirBlockId) {
          r = ReadBlockName(kPurposeView, name, head.nameLength, Source());
        }
        for (size_t i = kMaxPath; i < sizeof name; ++i) ASSERT_EQ(name[i], 0x5A);
        if (r != 1) break;
      }
    }
    // Reaching 100 steps would mean that the loop ran on without a failure to stop it.
    EXPECT_LT(steps, 100);
    if (IsOpenFile(s_.file)) FileClose(s_.file);
    s_.file = kInvalidFile;
  }
}

}  // namespace
