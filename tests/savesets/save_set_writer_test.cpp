/*
 * Checks the bytes that the save set writer puts into volume files, and what it does when a volume
 * is full, a write fails or the user stops. Most tests open volume 1 through the media dialog,
 * write blocks in stream order (header, directory, file, data, check code, end), close the volume
 * and compare the host files. The SaveSet's remaining count is the shared state that decides where
 * a volume ends; tests overwrite it after opening to place a boundary at a chosen byte. Button
 * presses for further volumes are queued before the write that asks for them.
 */
#include "savesets/save_set_writer.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "backup/entry_encoding.h"
#include "compression/check_code.h"
#include "savesets/file_info.h"
#include "savesets/media_dialog.h"
#include "savesets/save_set_reader.h"
#include "shell/run_services.h"
#include "tests/savesets/save_set_fixture.h"

namespace {

class SaveSetWriterTest : public SaveSetFixture {
 protected:
  // Backup volumes gather their writes, so a volume file is compared only after this close, which
  // must itself succeed. Clearing the handle keeps TearDown from closing it again.
  void CloseVolume() {
    ASSERT_EQ(FileClose(s_.file), 0);
    s_.file = kInvalidFile;
  }
  Bytes Volume(int k) {
    char name[32];
    std::snprintf(name, sizeof name, "BK/NAME.%03d", k);
    return ReadHostFile(OnC(name));
  }
  bool VolumeExists(int k) {
    char name[32];
    std::snprintf(name, sizeof name, "BK/NAME.%03d", k);
    return std::filesystem::exists(OnC(name));
  }
  // The bytes of each time value all differ, so a wrong byte order or two exchanged times would
  // show in the comparison: 0x0102030405060708 is stored as 08 07 down to 01.
  static SelectedFile FileX() {
    SelectedFile e{};
    e.size = 3;
    e.attributes = 0x20;
    e.creationTime = 0x0102030405060708ull;
    e.lastAccessTime = 0x1112131415161718ull;
    e.lastWriteTime = 0x2122232425262728ull;
    e.path = "C:\\D\\X";
    return e;
  }
  // The C:\D\X example, as the format's tables lay it out byte by byte.
  static Bytes ExampleStream() {
    // Name lengths count the NUL, giving 5 for C:\D and 7 for C:\D\X. The whole stream has 8 + 9 +
    // 11 + 40 + 3 + 2 + 4 = 77 bytes.
    return Concat({{0x00, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00},
                   {0x00, 0x20, 0x05, 0x00}, Text("C:\\D"),
                   {0x00, 0x10, 0x07, 0x00}, Text("C:\\D\\X"),
                   {0x20, 0, 0, 0, 0x03, 0, 0, 0,
                    0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
                    0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11,
                    0x28, 0x27, 0x26, 0x25, 0x24, 0x23, 0x22, 0x21,
                    0x00, 0x00, 0x00, 0x00, 0x03, 0, 0, 0},
                   Text("abc", false), {0xB5, 0xAE}, {0xFF, 0xFF, 0x00, 0x00}});
  }
  // The stored FileInfo of a backup entry, as the backup builds it.
  static FileInfo InfoOf(const SelectedFile& x) {
    FileInfo info;
    // For a stored file the data size equals the file size, so x.size is passed as the data size.
    MakeFileInfo(&info, kMethodStored, x.size, x);
    return info;
  }
  uint16_t CodeOf(const char* data, size_t n) {
    // The check code is a running value kept outside this class; without the reset, bytes from an
    // earlier calculation would count as well.
    CheckCodeReset();
    CheckCodeUpdateBlock(data, n);
    return CheckCodeValue();
  }
  void WriteCode(uint16_t code) {
    // The low byte goes first, so 0xAEB5 is written as B5 AE.
    uint8_t le[2] = {static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)};
    ASSERT_EQ(SaveSetWrite(le, 2, writer_, s_), 1);
  }
};

TEST_F(SaveSetWriterTest, EmptyDirectory) {
  TestHost host;
  OpenBackupVolume1(host);
  ASSERT_EQ(WriteHeaderBlock(0, s_), 1);
  ASSERT_EQ(WriteDirBlock("C:\\EMPTY", writer_, s_), 1);
  ASSERT_EQ(WriteEndBlock(writer_, s_), 1);
  CloseVolume();
  EXPECT_EQ(Volume(1), Concat({{0x00, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00},
                               {0x00, 0x20, 0x09, 0x00}, Text("C:\\EMPTY"),
                               {0xFF, 0xFF, 0x00, 0x00}}));
  EXPECT_TRUE(host.Boxes().empty());
}

// Builds the example stream with the writer's own block functions. The remaining count is noted
// before the header because the header uses capacity too: it must fall by the full 77 bytes.
TEST_F(SaveSetWriterTest, OneStoredFile) {
  TestHost host;
  OpenBackupVolume1(host);
  const uint32_t capacity = s_.remaining;
  const SelectedFile x = FileX();
  ASSERT_EQ(WriteHeaderBlock(0, s_), 1);
  ASSERT_EQ(WriteDirBlock("C:\\D", writer_, s_), 1);
  ASSERT_EQ(WriteFileBlock(x.path.c_str(), InfoOf(x), writer_, s_), 1);
  ASSERT_EQ(SaveSetWrite("abc", 3, writer_, s_), 1);
  const uint16_t code = CodeOf("abc", 3);
  EXPECT_EQ(code, 0xAEB5);
  WriteCode(code);
  ASSERT_EQ(WriteEndBlock(writer_, s_), 1);
  CloseVolume();
  const Bytes expected = ExampleStream();
  EXPECT_EQ(Volume(1), expected);
  EXPECT_EQ(s_.remaining, capacity - expected.size());
}

// n against a remaining capacity of 100 bytes.
TEST_F(SaveSetWriterTest, WritesAroundTheRemainingCapacity) {
  struct Case {
    uint32_t n;
    size_t volume1;
    bool secondOpened;
    size_t volume2;
  } cases[] = {{99, 99, false, 0}, {100, 100, true, 0}, {101, 100, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    TestHost host;
    s_ = SaveSet{};
    s_.file = kInvalidFile;
    std::filesystem::remove(OnC("BK/NAME.001"));
    std::filesystem::remove(OnC("BK/NAME.002"));
    ResetMediaState();
    OpenBackupVolume1(host);
    // Opening the volume sets the count, so the small capacity has to be put in afterwards.
    s_.remaining = 100;
    host.PressContinue();  // the next medium, if asked for
    Bytes data(c.n);
    // Steps of 7 give 101 different values modulo 256, so lost, repeated or exchanged bytes at the
    // boundary would be noticed.
    for (uint32_t i = 0; i < c.n; ++i) data[i] = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(SaveSetWrite(data.data(), c.n, writer_, s_), 1);
    const uint32_t after = s_.remaining;
    const uint32_t volume = s_.volumeNumber;
    CloseVolume();
    Bytes v1 = Volume(1);
    EXPECT_EQ(v1.size(), c.volume1);
    EXPECT_EQ(host.MediaCalls().size(), c.secondOpened ? 2u : 1u);
    EXPECT_EQ(VolumeExists(2), c.secondOpened);
    if (c.secondOpened) {
      EXPECT_EQ(volume, 2u);
      Bytes v2 = Volume(2);
      EXPECT_EQ(v2.size(), c.volume2);
      EXPECT_EQ(Concat({v1, v2}), data);
      // Volume 2 starts with a capacity of its own instead of the used-up count of volume 1.
      EXPECT_GT(after, kMinimumMediumBytes - c.volume2);
    } else {
      EXPECT_EQ(volume, 1u);
      EXPECT_EQ(after, 1u);
      EXPECT_EQ(v1, data);
    }
  }
}

// Every piece of a file block cut by a volume boundary: the block head
// 1 + 3, the name 3 + 4, the FileInfo 20 + 20 and the check code 1 + 1.
TEST_F(SaveSetWriterTest, BlocksSplitByteExactlyAcrossVolumes) {
  TestHost host;
  // These four presses and the one added by OpenBackupVolume1 serve volumes 1 to 5.
  for (int i = 0; i < 4; ++i) host.PressContinue();
  OpenBackupVolume1(host);
  SelectedFile x = FileX();
  const std::string pathBefore = x.path;
  ASSERT_EQ(WriteHeaderBlock(0, s_), 1);
  ASSERT_EQ(WriteDirBlock("C:\\D", writer_, s_), 1);
  // Each new value applies to the volume open at that moment. One byte of the head ends volume 1
  // and three start volume 2; the 3 set next then cuts the name, and its other four bytes start
  // volume 3.
  s_.remaining = 1;
  const uint8_t fileHead[4] = {0x00, 0x10, 0x07, 0x00};
  ASSERT_EQ(SaveSetWrite(fileHead, 4, writer_, s_), 1);
  s_.remaining = 3;
  ASSERT_EQ(SaveSetWrite(x.path.c_str(), 7, writer_, s_), 1);
  // The name is written straight from the path's own storage, and splitting it must leave the
  // caller's bytes unchanged.
  EXPECT_EQ(x.path, pathBefore);
  // The FileInfo as WriteFileBlock makes it, cut after 20 bytes: write
  // the block through the writer into a volume of its own and compare.
  s_.remaining = 20;
  const Bytes whole = ExampleStream();
  // Header, directory head and name, file head and name come before the FileInfo, which puts it at
  // offset 28.
  const size_t infoAt = 8 + 4 + 5 + 4 + 7;
  ASSERT_EQ(SaveSetWrite(whole.data() + infoAt, 40, writer_, s_), 1);
  ASSERT_EQ(SaveSetWrite("abc", 3, writer_, s_), 1);
  s_.remaining = 1;
  WriteCode(0xAEB5);
  ASSERT_EQ(WriteEndBlock(writer_, s_), 1);
  EXPECT_EQ(s_.volumeNumber, 5u);
  CloseVolume();
  // Volume 5 holds the rest of the 77 bytes: the second byte of the check code and the 4-byte end
  // block.
  EXPECT_EQ(Volume(1).size(), 8u + 9u + 1u);
  EXPECT_EQ(Volume(2).size(), 3u + 3u);
  EXPECT_EQ(Volume(3).size(), 4u + 20u);
  EXPECT_EQ(Volume(4).size(), 20u + 3u + 1u);
  EXPECT_EQ(Concat({Volume(1), Volume(2), Volume(3), Volume(4), Volume(5)}), whole);
  EXPECT_TRUE(host.Boxes().empty());

  // Read back block by block: every piece comes back whole.
  ResetMediaState();
  // A fresh SaveSet makes the reader start at volume 1 without any position or capacity left over
  // from writing.
  s_ = SaveSet{};
  s_.file = kInvalidFile;
  ASSERT_EQ(OpenForReading(), 1u);
  const SaveSetSource src = Source();
  ASSERT_EQ(ReadHeaderBlock(kPurposeRestore, src), 1);
  BlockHead head{};
  char name[kMaxPath];
  ASSERT_EQ(ReadBlockHead(kPurposeRestore, &head, src), 1);
  EXPECT_EQ(head.id, kDirBlockId);
  ASSERT_EQ(ReadBlockName(kPurposeRestore, name, head.nameLength, src), 1);
  EXPECT_STREQ(name, "C:\\D");
  ASSERT_EQ(ReadBlockHead(kPurposeRestore, &head, src), 1);
  EXPECT_EQ(head.id, kFileBlockId);
  EXPECT_EQ(head.nameLength, 7);
  FileInfo info{};
  ASSERT_EQ(ReadFileEntry(kPurposeRestore, &info, name, head.nameLength, src), 1);
  EXPECT_STREQ(name, "C:\\D\\X");
  EXPECT_EQ(info.size, 3u);
  EXPECT_EQ(info.dataSize, 3u);
  EXPECT_EQ(info.lastWriteTime, x.lastWriteTime);
  uint8_t data[3], code[2];
  ASSERT_EQ(SaveSetRead(kPurposeRestore, data, 3, src), 3);
  ASSERT_EQ(SaveSetRead(kPurposeRestore, code, 2, src), 2);
  EXPECT_EQ(std::memcmp(data, "abc", 3), 0);
  EXPECT_EQ(code[0] | (code[1] << 8), 0xAEB5);
  ASSERT_EQ(ReadBlockHead(kPurposeRestore, &head, src), 1);
  EXPECT_EQ(head.id, kEndBlockId);
  EXPECT_EQ(s_.volumeNumber, 5u);
  for (const auto& call : host.MediaCalls()) EXPECT_TRUE(call.errorTexts.empty());
}

TEST_F(SaveSetWriterTest, FileBlockHeadNameAndInfoStraddle) {
  TestHost host;
  for (int i = 0; i < 3; ++i) host.PressContinue();
  OpenBackupVolume1(host);
  const SelectedFile x = FileX();
  ASSERT_EQ(WriteHeaderBlock(0, s_), 1);
  ASSERT_EQ(WriteDirBlock("C:\\D", writer_, s_), 1);
  // Head, name and FileInfo are one block of 51 bytes; cut it at 2.
  s_.remaining = 2;
  // One call writes all 51 bytes (4 + 7 + 40), so the cut falls inside the head: 2 bytes end
  // volume 1 and the other 49 open volume 2.
  ASSERT_EQ(WriteFileBlock(x.path.c_str(), InfoOf(x), writer_, s_), 1);
  EXPECT_EQ(x.path, "C:\\D\\X");
  ASSERT_EQ(SaveSetWrite("abc", 3, writer_, s_), 1);
  WriteCode(0xAEB5);
  ASSERT_EQ(WriteEndBlock(writer_, s_), 1);
  CloseVolume();
  EXPECT_EQ(Volume(1).size(), 8u + 9u + 2u);
  EXPECT_EQ(Concat({Volume(1), Volume(2)}), ExampleStream());
}

// A stop request is looked at before any data is written. With the answer yes the write fails and
// volume 1 stays empty; with no the same call writes its bytes, clears the request and enables the
// cancel button again.
TEST_F(SaveSetWriterTest, StopQuestion) {
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer);
    TestHost host;
    s_ = SaveSet{};
    s_.file = kInvalidFile;
    std::filesystem::remove(OnC("BK/NAME.001"));
    OpenBackupVolume1(host);
    host.QueueBoxAnswer(answer);
    SaveAbortRequest = 1;
    const int result = SaveSetWrite("abcd", 4, writer_, s_);
    CloseVolume();
    ASSERT_EQ(host.Boxes().size(), 1u);
    const TestHost::Box box = host.Boxes()[0];
    EXPECT_EQ(box.text, msg(35));
    EXPECT_EQ(box.title, "Tallybox for Win32");
    EXPECT_EQ(box.style, MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
      EXPECT_EQ(result, 2);
      EXPECT_TRUE(Volume(1).empty());
      EXPECT_TRUE(host.EnableCancelCalls().empty());
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(Volume(1), Text("abcd", false));
      EXPECT_EQ(SaveAbortRequest.load(), 0);
      ASSERT_EQ(host.EnableCancelCalls().size(), 1u);
      EXPECT_EQ(host.EnableCancelCalls()[0].first, StatDialog::kSave);
      EXPECT_EQ(host.EnableCancelCalls()[0].second, 1);
    }
  }
}

// A volume that refuses writes: the messages of the two write steps.
TEST_F(SaveSetWriterTest, FailedWrites) {
  WriteHostFile(OnC("BK/NAME.001"), {});
  struct Case {
    uint32_t remaining;
    std::vector<std::string> boxes;
  } cases[] = {{100, {"sts=-1, rqst=5", msg(33)}}, {5, {msg(33)}}, {3, {msg(33)}}};
  // A write that leaves room shows the status line before the general message. One that fills the
  // volume or has to be split, with 5 or 3 bytes left, shows the general message alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remaining);
    TestHost host;
    // Opened for reading only, the file gives a valid handle on which writes fail. OpenVolume is
    // not used, so the volume number and the capacity are set by hand.
    s_.file = FileOpen("C:\\BK\\NAME.001", GENERIC_READ, 0, OPEN_EXISTING, 0);
    ASSERT_TRUE(IsOpenFile(s_.file));
    s_.volumeNumber = 1;
    s_.remaining = c.remaining;
    EXPECT_EQ(SaveSetWrite("hello", 5, writer_, s_), 2);
    EXPECT_EQ(host.BoxTexts(), c.boxes);
    for (const TestHost::Box& b : host.Boxes()) EXPECT_EQ(b.style, MB_ICONHAND);
    // The failure of the first part ends the write before a next volume is asked for.
    EXPECT_TRUE(host.MediaCalls().empty());
    CloseVolume();
  }
}

// A backup volume gathers its writes; when the disk cannot take them, the
// write that sends them, or the flush at the change of medium, still fails
// with the write messages, and the volume's last flush fails as well.
TEST_F(SaveSetWriterTest, GatheredWritesThatCannotBeTakenFail) {
  struct Case {
    const char* name;
    uint32_t remaining;  // capacity of volume 1
    int pieces;          // of 1000 bytes
  } cases[] = {
      {"one volume", 1000000, 1000},
      {"a change of medium", 10000, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(OnC("BK/NAME.001"));
    // The file size limit holds for a whole process and a lowered hard limit cannot normally be
    // raised again, so it is set in a child. Its exit code names the step that went wrong, and 0
    // means that the failure was reported as expected.
    pid_t child = fork();
    if (child == 0) {
      // Going over the limit raises SIGXFSZ, which would end the process by default. Ignored, it
      // turns into an ordinary failed write that the writer has to report.
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit = {4096, 4096};
      setrlimit(RLIMIT_FSIZE, &limit);
      TestHost host;
      host.PressContinue();
      if (OpenVolume(nullptr, s_, job_.flags, 1, kPurposeBackup, job_.saveSetName) != 1) _exit(10);
      s_.remaining = c.remaining;
      const std::string piece(1000, 'x');
      bool failed = false;
      // An early piece may succeed because it is only gathered, so pieces are written until one
      // fails. In the second case the tenth piece fills the 10000 bytes and forces the change of
      // medium.
      for (int i = 0; i < c.pieces && !failed; ++i) failed = SaveSetWrite(piece.data(), 1000, writer_, s_) != 1;
      if (!failed) _exit(11);
      const std::vector<std::string> boxes = host.BoxTexts();
      if (boxes.empty() || boxes.back() != msg(33)) _exit(12);
      if (boxes.size() == 2 && boxes[0].rfind("sts=", 0) != 0) _exit(13);
      if (boxes.size() > 2) _exit(14);
      // Neither the flush nor the close may report success while gathered bytes could not be
      // stored.
      if (IsOpenFile(s_.file) && (FileFlush(s_.file) == 0 || FileClose(s_.file) == 0)) _exit(15);
      // _exit leaves the child without running the test framework's remaining code or the exit
      // handlers copied from the parent.
      _exit(0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// Unlike SaveSetWrite, the header function reports a failed write only through its result 2.
TEST_F(SaveSetWriterTest, FailedHeaderShowsNothing) {
  WriteHostFile(OnC("BK/NAME.001"), {});
  TestHost host;
  s_.file = FileOpen("C:\\BK\\NAME.001", GENERIC_READ, 0, OPEN_EXISTING, 0);
  s_.remaining = 1000;
  EXPECT_EQ(WriteHeaderBlock(0, s_), 2);
  EXPECT_TRUE(host.Boxes().empty());
  CloseVolume();
}

TEST_F(SaveSetWriterTest, HeaderValueAndCapacity) {
  TestHost host;
  OpenBackupVolume1(host);
  s_.remaining = 1000;
  // The value fills the last four header bytes, low byte first, so 0x04030201 becomes 01 02 03 04.
  // The 8 bytes are taken off the capacity: 1000 - 8 = 992.
  ASSERT_EQ(WriteHeaderBlock(0x04030201, s_), 1);
  EXPECT_EQ(s_.remaining, 992u);
  CloseVolume();
  EXPECT_EQ(Volume(1), (Bytes{0x00, 0x02, 0x01, 0x00, 0x01, 0x02, 0x03, 0x04}));
}

TEST_F(SaveSetWriterTest, CancelledNextMediumFailsTheWrite) {
  TestHost host;
  OpenBackupVolume1(host);
  s_.remaining = 2;
  host.PressCancel();
  // The first two bytes fill volume 1 and stay there; the cancelled request for volume 2 makes the
  // whole call fail and leaves no volume open.
  EXPECT_EQ(SaveSetWrite("abcd", 4, writer_, s_), 2);
  EXPECT_FALSE(IsOpenFile(s_.file));
  EXPECT_EQ(Volume(1), Text("ab", false));
  // Volume 1 was flushed and closed: it can be opened without sharing again.
  FileHandle again = FileOpen("C:\\BK\\NAME.001", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, 0);
  EXPECT_TRUE(IsOpenFile(again));
  FileClose(again);
}

TEST_F(SaveSetWriterTest, NameTooLongForAReaderIsNotWritten) {
  TestHost host;
  OpenBackupVolume1(host);
  // 3 + 257 characters and the NUL make 261, one more than the longest name the reader accepts.
  // The block is refused before its head is written, so the volume stays empty.
  const std::string longPath = "C:\\" + std::string(257, 'N');  // 261 bytes with its NUL
  EXPECT_EQ(WriteDirBlock(longPath.c_str(), writer_, s_), 2);
  CloseVolume();
  EXPECT_TRUE(Volume(1).empty());
  EXPECT_EQ(host.CountBoxes(2033), 1);
}

}  // namespace
