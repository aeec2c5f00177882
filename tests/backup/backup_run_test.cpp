/*
 * Runs whole backups of a small tree and checks them from two sides: what the test host recorded
 * (lines, boxes, fields, media requests, messages) and what the volume files hold once they are
 * parsed back into blocks. Answers to media requests are queued on the host and the source files
 * are put in place before the run starts. The job and the drives belong to the fixture, so a flag
 * set for an append stays in the job for the next run. File sizes are often worked out to the
 * byte, so that a block lands on a chosen side of a volume boundary.
 */
#include "backup/backup_run.h"

#include <sys/stat.h>

#include "backup/backup_command.h"
#include "platform/file_faults.h"
#include "backup_fixture.h"
#include "shell/message_ids.h"
#include "shell/message_table.h"
#include "shell/run_tally.h"
#include "tests/compression/lzss_reference.h"
#include "tests/support/test_host.h"

namespace backup_test {
namespace {

const char kStart[] = "バックアップを開始します";
const char kDone[] = "処理は正常に終了しました";
const char kStopped[] = "ユーザー要求またはエラーなどの理由で処理は中止されました";
// Expected as the last box of a run that broke off, while kStopped is expected as the last
// information line. Both are compared through Ansi(), like the other texts here.
const char kInterrupted[] =
    "処理は中断されました。セーブセットの内容の正当性は保証できません。必要に応じて削除してください";

class BackupRunTest : public BackupTest {
 protected:
  // Queues answers ahead of the run, one for each medium it may ask for. Leftover answers do no
  // harm; a request beyond the queued ones counts as cancelled, which the damaged-set test uses.
  void Continue(TestHost& host, int times) {
    for (int i = 0; i < times; ++i) host.PressContinue();
  }
  // Joins the volumes before parsing, so a block cut by a volume boundary is read in one piece. A
  // parse error fails the test without ending it, so check the names or the count before indexing
  // the result.
  std::vector<Block> Blocks(const char* base = "SET") {
    std::vector<Block> blocks;
    EXPECT_EQ(ParseBlocks(AllVolumes(base), &blocks), "");
    return blocks;
  }
  // Directories get the brackets they have in the information lines, so that block order and line
  // order can be compared by eye.
  static std::vector<std::string> Names(const std::vector<Block>& blocks) {
    std::vector<std::string> names;
    for (const Block& b : blocks) {
      names.push_back(b.id == 0x2000 ? "[" + b.name + "]" : b.id == 0x1000 ? b.name : "END");
    }
    return names;
  }
  // The way a message travelled counts as well as its number: UM_BACKUPEND is expected as sent,
  // UM_CLOSEINFO as posted.
  static bool Sent(const TestHost& host, uint32_t message, bool posted) {
    for (const auto& m : host.MainMessages()) {
      if (m.message == message && m.posted == posted) return true;
    }
    return false;
  }
  std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
};

TEST_F(BackupRunTest, SmallTreeReadsBackBlockByBlockWithTheExactLines) {
  TestHost host;
  Continue(host, 1);
  // Text packs well and noise does not, so one run yields both an entry with method 1 and one kept
  // as it is with method 0.
  const std::string a = Text(5000), b = Noise(3000, 7);
  Put("a.txt", a);
  Put("b.bin", b);
  Put("z0", "");
  Put("sub/c.txt", "abc");
  // An empty directory must still get its own line and block.
  fs::create_directories(Src("sub/deep"));

  ASSERT_EQ(RunBackupCommand(nullptr, job_), 1);

  const std::vector<std::string> expectedLines = {
      Ansi(kStart), "[C:]", "C:\\a.txt", "C:\\b.bin", "C:\\z0", "[C:\\sub]", "C:\\sub\\c.txt",
      "[C:\\sub\\deep]", Ansi(kDone)};
  EXPECT_EQ(host.InfoLines(), expectedLines);
  // The expected count depends on the account the tests run under: one such box unless both
  // privileges are held.
  EXPECT_EQ(host.CountBoxes(2114), HoldsPrivilege("SeBackupPrivilege") &&
                                          HoldsPrivilege("SeRestorePrivilege")
                                      ? 0
                                      : 1);
  EXPECT_EQ(host.CountBoxes(2027), 0);
  EXPECT_TRUE(Sent(host, UM_ENABLECOMMANDS, false));
  EXPECT_TRUE(Sent(host, UM_BACKUPEND, false));
  EXPECT_EQ(host.WaitTexts().front(), msg(106));

  std::vector<Block> blocks = Blocks();
  EXPECT_EQ(Names(blocks),
            (std::vector<std::string>{"[C:]", "C:\\a.txt", "C:\\b.bin", "C:\\z0", "[C:\\sub]",
                                      "C:\\sub\\c.txt", "[C:\\sub\\deep]", "END"}));
  ASSERT_EQ(blocks.size(), 8u);
  EXPECT_EQ(blocks[1].method, 1);
  // Unpacked with the decoder from the tests' own folder, so the packed bytes are checked against
  // something other than the code that wrote them.
  EXPECT_EQ(lzss_reference::Decode(blocks[1].data), Bytes(a));
  EXPECT_EQ(blocks[2].method, 0);
  EXPECT_EQ(blocks[2].data, Bytes(b));
  EXPECT_EQ(blocks[3].dataSize, 0u);
  EXPECT_EQ(blocks[3].checkCode, 0);
  EXPECT_EQ(blocks[5].data, Bytes("abc"));
  for (const char* name : {"C:\\a.txt", "C:\\b.bin", "C:\\z0", "C:\\sub\\c.txt"}) {
    EXPECT_EQ(GetFileAttributes(name) & FILE_ATTRIBUTE_ARCHIVE, 0u) << name;
  }
  // The cleared bits are in the state file when the run ends.
  EXPECT_GE(fs::file_size(root_ / "home" / "archive.state"), 4u * 33);
  EXPECT_TRUE(TempFolderEmpty());
  EXPECT_EQ(host.FieldText(StatDialog::kSave, 604), "D:\\SET.001");
  // Seven entries are three directories and four files. The next field stays at 5 because the
  // directory behind the last file does not move it.
  EXPECT_EQ(host.FieldText(StatDialog::kSave, 602), "7");
  EXPECT_EQ(host.FieldText(StatDialog::kSave, 603), "5");  // entries before C:\sub\c.txt
  char ratio[16];
  // The ratio is the mean of the files' own ratios, not total against total. The three files that
  // did not shrink, the empty one included, count 1.0 each; if a.txt packed to 1000 bytes, the
  // field would read (0.2 + 3.0) / 4 * 100 = 80.0. Directories do not count.
  std::snprintf(ratio, sizeof ratio, "%4.1f", (blocks[1].dataSize / 5000.0 + 3.0) / 4 * 100);
  EXPECT_EQ(host.FieldText(StatDialog::kSave, 611), ratio);
}

// The FIFO is turned down while the tree is listed, before the run proper, yet its line must come
// after the start line and ahead of the first directory.
TEST_F(BackupRunTest, NamesNotTakenFollowTheStartLine) {
  TestHost host;
  Continue(host, 1);
  Put("a.txt", "hello");
  ASSERT_EQ(mkfifo(Src("pipe").c_str(), 0600), 0);

  ASSERT_EQ(RunBackupCommand(nullptr, job_), 1);
  const std::vector<std::string> lines = host.InfoLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], Ansi(kStart));
  char expected[512];
  std::snprintf(expected, sizeof expected, msg(kMsgNotRegularFile), "C:\\pipe");
  EXPECT_EQ(lines[1], expected);
  EXPECT_EQ(lines[2], "[C:]");
}

// The tally a front end reads: what was planned and done, and what was
// left undone. A FIFO is passed over, which is no shortfall; a file that
// cannot be opened is skipped, which is one.
TEST_F(BackupRunTest, TallyCountsEntriesBytesAndShortfalls) {
  TestHost host;
  Continue(host, 1);
  Put("a.txt", "hello");
  Put("sub/b.txt", std::string(1000, 'b'));
  Put("gone.txt", "removed after the selection");
  ASSERT_EQ(mkfifo(Src("pipe").c_str(), 0600), 0);
  // Without compression the bytes read, written and stored must come to the same number.
  job_.flags |= BJ_NO_COMPRESS;

  // Preparing and running are called apart here, so that a file can vanish in between. The five
  // entries are C:, a.txt, gone.txt, C:\sub and b.txt; the FIFO is not among them.
  ASSERT_EQ(PrepareBackupRun(nullptr, job_, TheBackupRunRecord), 5);
  ASSERT_TRUE(fs::remove(Src("gone.txt")));
  ASSERT_EQ(BackupWorker(&TheBackupRunRecord), 1);
  const RunTally& t = TheRunTally;
  EXPECT_EQ(t.entriesPlanned, 5);
  EXPECT_EQ(t.bytesPlanned, 5 + 1000 + 27);
  // The skipped file still counts as an entry done, but its 27 planned bytes are missing from the
  // byte counts below.
  EXPECT_EQ(t.entriesDone, 5);
  EXPECT_EQ(t.bytesRead, 1005);
  EXPECT_EQ(t.bytesWritten, 1005);
  EXPECT_EQ(t.bytesStored, 1005);
  EXPECT_EQ(t.bytesOriginal, 1005);
  EXPECT_EQ(t.shortfalls[static_cast<int>(Shortfall::kUnreadable)], 1);
  EXPECT_EQ(ShortfallTotal(t), 1);
}

TEST_F(BackupRunTest, AMissingSourceFailsTheRunWithItsName) {
  TestHost host;
  std::strcpy(job_.sourcePath, "C:\\gone\\");
  EXPECT_EQ(RunBackupCommand(nullptr, job_), 2);
  char expected[512];
  std::snprintf(expected, sizeof expected, msg(kMsgSourceMissing), "C:\\gone\\");
  ASSERT_EQ(host.Boxes().size(), 1u);
  EXPECT_EQ(host.Boxes()[0].text, expected);
  // The run fails before it asks for a medium, so no volume is created and the one box naming the
  // source is all the user sees.
  EXPECT_TRUE(host.MediaCalls().empty());
  EXPECT_EQ(VolumeCount(), 0);
}

TEST_F(BackupRunTest, MultiVolumeOnADriveWithAVolumeSize) {
  constexpr uint64_t kLimit = 150000;
  UseDrives(kLimit);
  IndexListAutoGen = 1;
  job_.flags |= BJ_NO_COMPRESS;
  TestHost host;
  Continue(host, 6);
  const std::string one = Noise(200000, 1), two = Noise(180000, 2);
  Put("one.bin", one);
  Put("two.bin", two);

  ASSERT_EQ(RunBackupCommand(nullptr, job_), 1);

  const int volumes = VolumeCount();
  // 380000 bytes of data plus the block heads fill two volumes of 150000 and leave about 80000 for
  // the third.
  ASSERT_EQ(volumes, 3);
  for (int k = 1; k < volumes; ++k) EXPECT_EQ(fs::file_size(VolumePath(k)), kLimit);
  const std::vector<TestHost::MediaCall> calls = host.MediaCalls();
  ASSERT_EQ(calls.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(calls[k].volumeNumber, static_cast<uint32_t>(k + 1));
    EXPECT_EQ(calls[k].purpose, 1u);
  }
  std::vector<Block> blocks = Blocks();
  ASSERT_EQ(Names(blocks), (std::vector<std::string>{"[C:]", "C:\\one.bin", "C:\\two.bin", "END"}));
  EXPECT_EQ(blocks[1].data, Bytes(one));
  EXPECT_EQ(blocks[2].data, Bytes(two));

  // Each index entry points at its data's first byte in its volume file.
  int n = 0;
  // The index list holds files only, while blocks[0] is the directory; hence the 1 + n below.
  for (IndexEntry* e = IndexListFirst(); e != nullptr; e = e->next.get(), ++n) {
    std::vector<uint8_t> v = ReadHostFile(VolumePath(static_cast<int>(e->volume)));
    ASSERT_LT(e->position, v.size());
    EXPECT_EQ(v[e->position], blocks[1 + n].data[0]) << e->name;
  }
  EXPECT_EQ(n, 2);
  EXPECT_STREQ(TheIndexList.header.linkedSaveSetName, "D:\\SET");
}

TEST_F(BackupRunTest, IndexEntryWhoseHeadEndsAVolumePointsAtTheNextOne) {
  constexpr uint64_t kLimit = 140000;
  UseDrives(kLimit);
  IndexListAutoGen = 1;
  job_.flags |= BJ_NO_COMPRESS;
  // header 8, [C:] 7, C:\f with its check code 51 + data, C:\g up to its data 49
  Put("f", Noise(kLimit - 8 - 7 - 51 - 49, 5));
  // f has 139885 bytes: its data runs from 64 to 139949, its check code to 139951, and the 49
  // bytes of g's head, name and FileInfo end exactly at 140000. The first data byte of g therefore
  // opens volume 2, and an index entry taken before the volume change would point one past the end
  // of volume 1.
  Put("g", Noise(500, 6));
  TestHost host;
  Continue(host, 3);

  ASSERT_EQ(RunBackupCommand(nullptr, job_), 1);
  IndexEntry* f = IndexListFirst();
  ASSERT_NE(f, nullptr);
  IndexEntry* g = f->next.get();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(f->volume, 1u);
  EXPECT_EQ(f->position, 8u + 7 + 49);
  EXPECT_EQ(g->volume, 2u);
  EXPECT_EQ(g->position, 0u);
  EXPECT_EQ(ReadHostFile(VolumePath(2))[0], static_cast<uint8_t>(Noise(500, 6)[0]));
}

TEST_F(BackupRunTest, AppendKeepsTheOldEntriesAndWritesOneEndBlock) {
  {
    // The first host lives only in this scope, so the second one records the append alone.
    TestHost host;
    Continue(host, 1);
    Put("a.txt", Text(3000));
    ASSERT_EQ(RunBackupCommand(nullptr, job_), 1);
  }
  const std::vector<uint8_t> before = ReadHostFile(VolumePath(1));
  TestHost host;
  Continue(host, 1);
  Put("new.txt", Text(700));
  job_.flags |= BJ_APPEND;

  ASSERT_EQ(RunBackupCommand(nullptr, job_), 1);
  EXPECT_NE(job_.flags & BJ_APPEND, 0u);
  const std::vector<uint8_t> after = ReadHostFile(VolumePath(1));
  ASSERT_GT(after.size(), before.size());
  // Only the old end block, the last four bytes, may be overwritten; everything before it must
  // stay as it was.
  EXPECT_TRUE(std::equal(before.begin(), before.end() - 4, after.begin()));
  // The append stores the whole tree again behind the old entries, so a.txt appears twice, and the
  // single END shows that the old end block is gone.
  EXPECT_EQ(Names(Blocks()), (std::vector<std::string>{"[C:]", "C:\\a.txt", "[C:]", "C:\\a.txt",
                                                         "C:\\new.txt", "END"}));
  EXPECT_EQ(host.InfoLines().back(), Ansi(kDone));
}

TEST_F(BackupRunTest, AppendToAMissingSaveSetStartsANewOne) {
  TestHost host;
  Continue(host, 1);
  Put("a.txt", "data");
  job_.flags |= BJ_APPEND;

  ASSERT_EQ(RunBackupCommand(nullptr, job_), 1);
  // With nothing to append to, the run clears the flag in the job itself and goes on as a new
  // backup. After a real append the flag stays set.
  EXPECT_EQ(job_.flags & BJ_APPEND, 0u);
  EXPECT_EQ(Names(Blocks()), (std::vector<std::string>{"[C:]", "C:\\a.txt", "END"}));
}

// The first backup's end block starts `tail` bytes before the end of the
// first volume (tail 2: split 2 + 2; tail 4: it fills the volume).
TEST_F(BackupRunTest, AppendWhereTheEndBlockMeetsAVolumeBoundary) {
  constexpr uint64_t kLimit = 140000;
  for (int tail : {2, 4}) {
    SCOPED_TRACE(tail == 2 ? "end block split over two volumes" : "end block fills volume 1");
    if (tail == 4) {
      // The second round needs an empty tree and a fresh job. Calling the two as a pair keeps them
      // balanced with the calls the test framework makes around the test.
      TearDown();
      SetUp();
    }
    UseDrives(kLimit);
    job_.flags |= BJ_NO_COMPRESS;
    // header 8, [C:] 7, file head and name 9, FileInfo 40, check code 2
    const std::string f = Noise(kLimit - 66 - tail, 3);
    // The fixed parts add up to 66 bytes. With tail 2, f has 139932 bytes and the end block starts
    // at 139998; with tail 4 it has 139930 and the block takes 139996 up to the limit.
    Put("f", f);
    {
      TestHost host;
      Continue(host, 3);
      ASSERT_EQ(RunBackupCommand(nullptr, job_), 1);
      ASSERT_EQ(VolumeCount(), 2);
      ASSERT_EQ(fs::file_size(VolumePath(1)), kLimit);
      // A volume filled to the last byte is still followed by another: with tail 4 the second one
      // exists and is empty.
      ASSERT_EQ(fs::file_size(VolumePath(2)), static_cast<uintmax_t>(4 - tail));
    }
    TestHost host;
    Continue(host, 8);
    const std::string g = Noise(1000, 4);
    Put("g", g);
    job_.flags |= BJ_APPEND;

    ASSERT_EQ(RunBackupCommand(nullptr, job_), 1);
    std::vector<uint32_t> asked;
    for (const auto& c : host.MediaCalls()) asked.push_back(c.volumeNumber);
    // Finding the old end block means reading up to its last byte. When it is split, that takes
    // volumes 1 and 2, and volume 1 is then asked for again because writing resumes where the
    // block began. When it lies wholly in volume 1, that medium is already in place and is asked
    // for once.
    if (tail == 2) {
      EXPECT_EQ(asked, (std::vector<uint32_t>{1, 2, 1, 2, 3}));
    } else {
      EXPECT_EQ(asked, (std::vector<uint32_t>{1, 2, 3}));
    }
    EXPECT_EQ(fs::file_size(VolumePath(1)), kLimit);
    std::vector<Block> blocks = Blocks();
    ASSERT_EQ(Names(blocks),
              (std::vector<std::string>{"[C:]", "C:\\f", "[C:]", "C:\\f", "C:\\g", "END"}));
    EXPECT_EQ(blocks[3].data, Bytes(f));
    EXPECT_EQ(blocks[4].data, Bytes(g));
  }
}

TEST_F(BackupRunTest, AppendToADamagedSaveSetWritesNothing) {
  // Eight bytes of header, then a block head of two-byte id and two-byte length, low byte first:
  // 0x2C, 0x01 is a length of 300. The messages name position 12 because the head has been read by
  // then, 8 + 4.
  const std::vector<uint8_t> header = {0x00, 0x02, 0x01, 0x00, 0, 0, 0, 0};
  struct Case {
    const char* label;
    std::vector<uint8_t> blocks;
    const char* box;  // the message before 2027, or null
  } cases[] = {
      {"unknown block id", {0x34, 0x12, 0x00, 0x00},
       "ファイル位置(12)で無効なブロックID(1234)を検出しました。セーブセットファイルが異常です"},
      {"file block name longer than 260 bytes", {0x00, 0x10, 0x2C, 0x01},
       "ファイル位置(12)で無効なブロックID(1000)を検出しました。セーブセットファイルが異常です"},
      {"directory block with an empty name", {0x00, 0x20, 0x00, 0x00},
       "ファイル位置(12)で無効なブロックID(2000)を検出しました。セーブセットファイルが異常です"},
      {"file block name without its NUL", {0x00, 0x10, 0x03, 0x00, 'C', ':', 'X', 0, 0, 0, 0},
       "ファイル位置(12)で無効なブロックID(1000)を検出しました。セーブセットファイルが異常です"},
      {"directory block name without its NUL", {0x00, 0x20, 0x03, 0x00, 'C', ':', 'X'},
       "ファイル位置(12)で無効なブロックID(2000)を検出しました。セーブセットファイルが異常です"},
      {"no end block, next medium cancelled", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TearDown();
    SetUp();
    std::vector<uint8_t> damaged = header;
    damaged.insert(damaged.end(), c.blocks.begin(), c.blocks.end());
    // The padding keeps the file from ending right after the name, so that the missing NUL is what
    // the run trips over and not a short read.
    if (c.blocks.size() > 4) damaged.resize(damaged.size() + 40, 0);  // a FileInfo of zeros
    {
      std::ofstream out(VolumePath(1), std::ios::binary);
      out.write(reinterpret_cast<const char*>(damaged.data()), damaged.size());
    }
    TestHost host;
    // One answer opens volume 1. In the case without an end block the search goes on to a second
    // medium, for which no answer is left.
    Continue(host, 1);
    Put("a.txt", "data");
    job_.flags |= BJ_APPEND;

    EXPECT_EQ(RunBackupCommand(nullptr, job_), 2);
    const std::vector<std::string> boxes = host.BoxTexts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), Ansi(kInterrupted));
    if (c.box != nullptr) {
      ASSERT_GE(boxes.size(), 2u);
      EXPECT_EQ(boxes[boxes.size() - 2], Ansi(c.box));
    } else {
      EXPECT_EQ(host.CountBoxes(2042), 0);
    }
    EXPECT_TRUE(Sent(host, UM_CLOSEINFO, true));
    EXPECT_TRUE(Sent(host, UM_BACKUPEND, false));
    // The old set must survive byte for byte: the end block has to be found before anything is
    // written.
    EXPECT_EQ(ReadHostFile(VolumePath(1)), damaged);
  }
}

TEST_F(BackupRunTest, FailedFinalFlushIsAFailedRun) {
  // The last volume's flush, then its close, fails.
  for (FileOperation operation : {FileOperation::kFlush, FileOperation::kClose}) {
    TestHost host;
    Continue(host, 1);
    Put("a.txt", "data");
    // Drops the fault of the round before, so that the count below is this round's alone.
    ClearFileFaultsForTesting();
    AddFileFaultForTesting({operation, 1, EIO, "/out/SET.001", false});

    EXPECT_EQ(RunBackupCommand(nullptr, job_), 2);
    EXPECT_EQ(FileFaultsFired(), 1);
    const std::vector<std::string> lines = host.InfoLines();
    ASSERT_FALSE(lines.empty());
    // The last line is still the file's: the closing success line may appear only once the volume
    // has been flushed and closed.
    EXPECT_EQ(lines.back(), "C:\\a.txt");
    EXPECT_EQ(host.BoxTexts(), (std::vector<std::string>{Ansi("データ書き込みに失敗しました"),
                                                          Ansi(kInterrupted)}));
    EXPECT_TRUE(Sent(host, UM_BACKUPEND, false));
  }
}

TEST_F(BackupRunTest, CancelledFirstMediumEndsTheRun) {
  TestHost host;
  host.PressCancel();
  Put("a.txt", "data");

  EXPECT_EQ(RunBackupCommand(nullptr, job_), 2);
  // The start line comes before the first media request, so it is there even though no entry was
  // begun.
  EXPECT_EQ(host.InfoLines(), std::vector<std::string>{Ansi(kStart)});
  EXPECT_EQ(host.BoxTexts().back(), Ansi(kInterrupted));
  EXPECT_TRUE(Sent(host, UM_CLOSEINFO, true));
  EXPECT_TRUE(Sent(host, UM_BACKUPEND, false));
}

TEST_F(BackupRunTest, StopAnsweredYesInAnEntry) {
  TestHost host;
  Continue(host, 1);
  Put("a.txt", Text(100000));
  Put("b.txt", Text(100));
  // The flag rises after line "[C:]", so the first file's encoder asks.
  host.RaiseAbortAt(StatDialog::kSave, 2, TestHost::Call::kInfoLine);

  EXPECT_EQ(RunBackupCommand(nullptr, job_), 2);
  EXPECT_EQ(host.InfoLines(), (std::vector<std::string>{Ansi(kStart), "[C:]", "C:\\a.txt",
                                                         Ansi(kStopped)}));
  EXPECT_EQ(host.CountBoxes(2035), 1);
  EXPECT_EQ(host.BoxTexts().back(), Ansi(kInterrupted));
  // Unlike a cancelled medium or a damaged set, a stop the user confirmed does not post
  // UM_CLOSEINFO.
  EXPECT_FALSE(Sent(host, UM_CLOSEINFO, true));
  EXPECT_TRUE(TempFolderEmpty());
  // Parsed directly and not through Blocks(), which would fail the test on the parse error that is
  // wanted here.
  std::vector<Block> blocks;
  EXPECT_NE(ParseBlocks(AllVolumes(), &blocks), "");  // no end block
}

}  // namespace
}  // namespace backup_test
