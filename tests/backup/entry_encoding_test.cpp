/*
 * Runs EncodeEntry on one source file at a time, against a volume opened by hand instead of a
 * whole backup run. Listed makes the entry that selection would hand over, EncodeEntry writes it
 * to the volume in s_, and Written closes the volume and parses its bytes back into blocks.
 * TestHost records the lines, boxes and status fields of the same call. Tables of cases call Fresh
 * first in each round, because the volume, the job and the source folder are shared by the whole
 * test. The abort request, the in-memory limit, the file faults and the tally are global, so the
 * tests that use them set or reset them per case.
 */
#include "backup/entry_encoding.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "backup_fixture.h"
#include "platform/file_faults.h"
#include "platform/find_file.h"
#include "shell/message_ids.h"
#include "shell/message_table.h"
#include "shell/run_tally.h"
#include "tests/compression/lzss_reference.h"
#include "tests/support/test_host.h"

namespace backup_test {
namespace {

// Holds what EncodeEntry needs from the run around it: an open volume in s_ and a run record that
// points to job_. Results follow the run's convention: 1 goes on with the next entry, 2 ends the
// run.
class EntryEncodingTest : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    // No volume header is written here, so the first block of an entry starts at offset 0 of the
    // file.
    std::memset(&s_, 0, sizeof s_);
    s_.file = FileOpen("D:\\ONE.001", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
    ASSERT_TRUE(IsOpenFile(s_.file));
    // One GiB of room, so no entry reaches the end of the volume unless a test lowers this.
    s_.remaining = 1u << 30;
    s_.volumeNumber = 1;
    s_.purpose = 1;
    run_ = BackupRunRecord{nullptr, 1, &job_, RunThreadCount()};
  }
  // The volume may be closed already, by Written or by a change of volume that failed, so the
  // handle is checked before it is closed.
  void TearDown() override {
    if (IsOpenFile(s_.file)) FileClose(s_.file);
    BackupTest::TearDown();
  }

  // The entry selection would make of a file in C:\ (size as given).
  SelectedFile Listed(const std::string& name, uint32_t size) {
    // The size comes from the caller, not from the file, so a test can list a size the source no
    // longer has. For a file that does not exist the attributes and times stay zero.
    SelectedFile e{};
    e.path = "C:\\" + name;
    e.size = size;
    FindData found{};
    DirectoryListing listing;
    if (listing.First(e.path.c_str(), &found)) {
      e.attributes = found.attributes;
      e.creationTime = found.creationTime;
      e.lastAccessTime = found.lastAccessTime;
      e.lastWriteTime = found.lastWriteTime;
    }
    return e;
  }
  // What the entry wrote, read back as blocks.
  std::vector<Block> Written() {
    // The volume is closed before it is read back, and the handle is marked invalid so that
    // TearDown does not close it a second time. Call this once per world.
    FileClose(s_.file);
    s_.file = kInvalidFile;
    std::vector<Block> blocks;
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function with a
    // result cannot do.
    std::string error = ParseBlocks(ReadHostFile(root_ / "out" / "ONE.001"), &blocks, false);
    EXPECT_EQ(error, "");
    return blocks;
  }
  // Looks for the "compressing" text in status field 613. The method in the block cannot answer
  // this, since an entry the encoder tried without gain is stored as method 0 too.
  bool EncoderRan(const TestHost& host) {
    const std::string compressing = Ansi("圧縮中...");
    for (const auto& t : host.StatTexts()) {
      if (t.field == 613 && t.text == compressing) return true;
    }
    return false;
  }

  // A new world for the next case of a table (the first case has one).
  void Fresh() {
    if (used_) {
      // gtest itself runs the first SetUp and the last TearDown of a test, so only the rounds
      // between them are made here, the old world closed before the new one opens.
      TearDown();
      SetUp();
    }
    used_ = true;
  }

  SaveSet s_;
  BackupRunRecord run_;
  bool used_ = false;
};

// One row of the method table. Method 0 is stored, 1 is LZSS and 2 is the dictionary codec.
struct MethodCase {
  const char* label;
  std::string content;
  uint32_t flags;
  uint32_t storeOnly;
  // Sizes from this bound up are stored: with 1000, a file of 1000 bytes is stored and one of 999
  // compressed. Zero means no bound.
  int32_t upper;
  // Sizes up to this bound are stored: with 1000, a file of 1000 bytes is stored and one of 1001
  // compressed. Zero means no bound.
  int32_t lower;
  uint16_t method;
  // Kept apart from the method: noise and "abcd" go through the encoder and still end up stored,
  // while "aaa" is stored without a try.
  bool encoderRuns;
};

TEST_F(EntryEncodingTest, ChoosesTheMethodByTheRules) {
  const MethodCase cases[] = {
      {"text compresses with LZSS", Text(5000), 0, 0, 0, 0, 1, true},
      {"speed priority takes the dictionary codec", Text(5000), BJ_SPEED_PRIORITY, 0, 0, 0, 2, true},
      {"no-compress option", Text(5000), BJ_NO_COMPRESS, 0, 0, 0, 0, false},
      {"store-only mark", Text(5000), 0, 1, 0, 0, 0, false},
      {"noise is not worth it", Noise(5000, 1), 0, 0, 0, 0, 0, true},
      {"empty file", "", 0, 0, 0, 0, 0, false},
      {"three bytes", "aaa", 0, 0, 0, 0, 0, false},
      {"four zero bytes match the zero ring", std::string(4, '\0'), 0, 0, 0, 0, 1, true},
      {"four distinct bytes do not shrink", "abcd", 0, 0, 0, 0, 0, true},
      {"at the upper bound", Text(1000), 0, 0, 1000, 0, 0, false},
      {"below the upper bound", Text(999), 0, 0, 1000, 0, 1, true},
      {"at the lower bound", Text(1000), 0, 0, 0, 1000, 0, false},
      {"above the lower bound", Text(1001), 0, 0, 0, 1000, 1, true},
  };
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    TestHost host;
    Put("f.dat", c.content);
    // Both codec bits are cleared before the row's own are set; the job's other flags stay as they
    // are.
    job_.flags = (job_.flags & ~(BJ_SPEED_PRIORITY | BJ_NO_COMPRESS)) | c.flags;
    // Both bounds are globals and are set in every round, so a bound from one row cannot reach the
    // next.
    CompressSizeUpper = c.upper;
    CompressSizeLower = c.lower;
    SelectedFile e = Listed("f.dat", static_cast<uint32_t>(c.content.size()));
    e.storeOnly = c.storeOnly;

    ASSERT_EQ(EncodeEntry(e, run_, s_), 1);
    EXPECT_EQ(EncoderRan(host), c.encoderRuns);
    EXPECT_EQ(host.InfoLines(), std::vector<std::string>{"C:\\f.dat"});
    EXPECT_EQ(GetFileAttributes("C:\\f.dat") & FILE_ATTRIBUTE_ARCHIVE, 0u);
    std::vector<Block> blocks = Written();
    ASSERT_EQ(blocks.size(), 1u);
    const Block& b = blocks[0];
    EXPECT_EQ(b.id, 0x1000);
    EXPECT_EQ(b.name, "C:\\f.dat");
    EXPECT_EQ(b.method, c.method);
    EXPECT_EQ(b.size, c.content.size());
    // Listed leaves storedSize at zero; EncodeEntry fills it in the caller's entry with the number
    // of bytes that went out as data.
    EXPECT_EQ(b.dataSize, e.storedSize);
    EXPECT_EQ(b.creationTime, e.creationTime);
    EXPECT_EQ(b.lastAccessTime, e.lastAccessTime);
    EXPECT_EQ(b.lastWriteTime, e.lastWriteTime);
    const std::vector<uint8_t> original(c.content.begin(), c.content.end());
    if (c.method == 0) {
      EXPECT_EQ(b.data, original);
    } else {
      // Compressed data are kept only when they are really smaller than the source.
      EXPECT_LT(b.dataSize, b.size);
    }
    if (c.method == 1) {
      EXPECT_EQ(lzss_reference::Decode(b.data), original);
    }
    EXPECT_TRUE(TempFolderEmpty());
  }
}

// The flag decides between a line in the list with the run going on, and an error box with the run
// ended. Either way the volume gets nothing.
TEST_F(EntryEncodingTest, SourceThatCannotBeOpened) {
  for (bool ignore : {true, false}) {
    SCOPED_TRACE(ignore ? "open errors ignored" : "open errors stop the run");
    Fresh();
    TestHost host;
    SetFlagFromCheck(job_.flags, BJ_IGNORE_OPEN_ERRORS, ignore ? 1 : 0, 0);
    // The file is never put in the source folder; the entry stands for one that vanished after it
    // was listed.
    SelectedFile e = Listed("missing.txt", 10);

    const int result = EncodeEntry(e, run_, s_);
    if (ignore) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(host.InfoLines(),
                std::vector<std::string>{"C:\\missing.txt" +
                                         Ansi(" のオープンに失敗しました。このファイルはバックアップされません")});
      EXPECT_TRUE(host.Boxes().empty());
    } else {
      EXPECT_EQ(result, 2);
      ASSERT_EQ(host.Boxes().size(), 1u);
      EXPECT_EQ(host.Boxes()[0].text,
                "C:\\missing.txt" + Ansi(" のオープンに失敗しました。ファイルが見つからないか、"
                                         "他のプロセスによってロックされています"));
      EXPECT_EQ(host.Boxes()[0].style, MB_ICONHAND);
      EXPECT_EQ(host.InfoLines(),
                std::vector<std::string>{Ansi("ユーザー要求またはエラーなどの理由で処理は中止されました")});
    }
    // Not even a block head is written, so a source that fails to open leaves no half entry
    // behind.
    EXPECT_TRUE(Written().empty());
    EXPECT_TRUE(TempFolderEmpty());
  }
}

TEST_F(EntryEncodingTest, ClearsOnlyTheArchiveBitOfAReadOnlyFile) {
  TestHost host;
  Put("ro.txt", Text(300));
  chmod(Src("ro.txt").c_str(), 0444);
  SelectedFile e = Listed("ro.txt", 300);
  ASSERT_EQ(e.attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE),
            FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);

  ASSERT_EQ(EncodeEntry(e, run_, s_), 1);
  // The archive bit can be cleared although the file is read-only, and the read-only bit must
  // survive that.
  EXPECT_EQ(GetFileAttributes("C:\\ro.txt"), e.attributes & ~FILE_ATTRIBUTE_ARCHIVE);
  std::vector<Block> blocks = Written();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].attributes, e.attributes);  // as listed, archive bit included
}

// The listed size rules the entry. A source of 1000 bytes listed at 70000 gets 69000 zeros after
// its data, and one of 5000 listed at 100 keeps its first 100 bytes.
TEST_F(EntryEncodingTest, ShrunkenSourceIsPaddedAndGrownSourceCut) {
  struct Case {
    const char* label;
    std::string content;
    uint32_t listed;
    bool padded;
  } cases[] = {
      {"shrank below one piece", Text(1000), 70000, true},
      {"shrank to nothing", "", 20, true},
      {"grew", Text(5000), 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    // The tally is global, and each round expects a count of exactly one at its end.
    ResetRunTally();
    TestHost host;
    Put("moving.txt", c.content);
    SelectedFile e = Listed("moving.txt", c.listed);

    ASSERT_EQ(EncodeEntry(e, run_, s_), 1);
    std::string expected = c.content;
    // resize does both jobs: it pads a short source with zeros and cuts a long one.
    expected.resize(c.listed, '\0');
    std::vector<Block> blocks = Written();
    ASSERT_EQ(blocks.size(), 1u);
    // Text that would compress well is stored all the same once its size differs from the listing.
    EXPECT_EQ(blocks[0].method, 0);
    EXPECT_EQ(blocks[0].size, c.listed);
    EXPECT_EQ(blocks[0].data, std::vector<uint8_t>(expected.begin(), expected.end()));
    // The archive bit stays set, because the volume does not hold the file as it is now.
    EXPECT_NE(GetFileAttributes("C:\\moving.txt") & FILE_ATTRIBUTE_ARCHIVE, 0u);
    std::vector<std::string> lines = {"C:\\moving.txt"};
    if (c.padded) {
      char line[512];
      std::snprintf(line, sizeof line, msg(kMsgSourceShrank), "C:\\moving.txt");
      lines.push_back(line);
    } else {
      // Cut to its listed size, and said so.
      char line[512];
      std::snprintf(line, sizeof line, msg(kMsgSourceGrew), "C:\\moving.txt");
      lines.push_back(line);
    }
    EXPECT_EQ(host.InfoLines(), lines);
    EXPECT_EQ(TheRunTally.shortfalls[static_cast<int>(Shortfall::kIncomplete)], 1);
  }
}

TEST_F(EntryEncodingTest, IndexEntryRecordsWhereTheDataBegins) {
  TestHost host;
  IndexListAutoGen = 1;
  const std::string lead(100, 'x');
  // Bytes ahead of the entry, so that the recorded position is seen to count from the start of the
  // volume and not from the start of the block.
  ASSERT_EQ(FileWrite(s_.file, lead.data(), 100), 100);
  Put("i.txt", Text(2000));
  SelectedFile e = Listed("i.txt", 2000);

  ASSERT_EQ(EncodeEntry(e, run_, s_), 1);
  IndexEntry* first = IndexListFirst();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->next.get(), nullptr);
  EXPECT_STREQ(first->name, "C:\\i.txt");
  EXPECT_EQ(first->volume, 1u);
  // 100 lead bytes, 4 of block head, 9 for "C:\i.txt" with its ending zero and 40 of FileInfo: the
  // data begin at 153.
  EXPECT_EQ(first->position, 100u + 4 + 9 + 40);
  EXPECT_EQ(first->size, 2000u);
  EXPECT_EQ(first->dataSize, e.storedSize);
  EXPECT_EQ(first->method, 1);
}

// The abort request is set before the entry starts, and the encoder asks about it in a box. Yes
// ends the run with nothing of the entry in the volume; No clears the request and the entry is
// compressed to its end.
TEST_F(EntryEncodingTest, StopInTheEncoder) {
  struct Case {
    int answer;
    int result;
  } cases[] = {{IDYES, 2}, {IDNO, 1}};
  // In memory, and through the temporary file (the limit lowered).
  for (uint32_t limit : {0u, 4096u})
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer == IDYES ? "stop" : "go on");
    SCOPED_TRACE(limit ? "through the temporary file" : "in memory");
    Fresh();
    TestHost host;
    host.SetDefaultBoxAnswer(c.answer);
    Put("big.txt", Text(200000));
    SelectedFile e = Listed("big.txt", 200000);
    SaveAbortRequest = 1;
    // Zero restores the usual limit. With 4096 the 200000 bytes are too many for memory and take
    // the temporary file.
    SetInMemoryLimitForTesting(limit);

    EXPECT_EQ(EncodeEntry(e, run_, s_), c.result);
    SetInMemoryLimitForTesting(0);
    // The question comes once, not again for each further piece of the file.
    EXPECT_EQ(host.CountBoxes(2035), 1);
    EXPECT_EQ(SaveAbortRequest.load(), c.result == 2 ? 1 : 0);  // only No clears it
    const std::vector<std::string> lines = host.InfoLines();
    ASSERT_FALSE(lines.empty());
    if (c.result == 2) {
      EXPECT_EQ(lines.back(), msg(36));
      EXPECT_TRUE(Written().empty());
    } else {
      std::vector<Block> blocks = Written();
      ASSERT_EQ(blocks.size(), 1u);
      EXPECT_EQ(blocks[0].method, 1);
    }
    EXPECT_TRUE(TempFolderEmpty());
  }
}

// What one entry gave: its bytes in the volume and everything the host saw.
struct EntryRecord {
  int result;
  std::vector<uint8_t> bytes;
  std::vector<std::string> lines;
  std::vector<std::string> fields;  // "field=text"
  std::vector<std::string> progress;
  bool archiveCleared;
};

// A file up to the in-memory limit is read once and compressed in memory;
// one byte more goes through the temporary file. Both give the same entry,
// the same lines, fields and progress, also for a source that changed size
// since it was listed. The memory path makes no temporary file: every
// temporary open fails while it runs, and it compresses all the same.
TEST_F(EntryEncodingTest, InMemoryAndThroughTheTemporaryFileGiveTheSameEntry) {
  struct Case {
    const char* label;
    std::string content;
    uint32_t listed;
    uint32_t flags;
  } cases[] = {
      {"text, LZSS", Text(70000), 70000, 0},
      {"text, dictionary", Text(70000), 70000, BJ_SPEED_PRIORITY},
      {"text, stored", Text(70000), 70000, BJ_NO_COMPRESS},
      {"noise, LZSS gains nothing", Noise(9000, 4), 9000, 0},
      {"noise, dictionary gains nothing", Noise(9000, 5), 9000, BJ_SPEED_PRIORITY},
      {"one piece exactly", Text(65536), 65536, 0},
      {"four zero bytes", std::string(4, '\0'), 4, 0},
      {"shrank", Text(3000), 5000, 0},
      {"shrank to nothing", "", 5000, BJ_SPEED_PRIORITY},
      {"grew", Text(9000), 7000, 0},
      {"grew by one byte", Text(7001), 7000, BJ_SPEED_PRIORITY},
  };
  // Encodes the case in a world of its own under the given limit and returns what came of it. With
  // noTemporaryFiles set, opening anything in the temporary folder fails for the whole call.
  auto encode = [&](const Case& c, uint32_t limit, bool noTemporaryFiles) {
    Fresh();
    ResetRunTally();
    SetInMemoryLimitForTesting(limit);
    TestHost host;
    Put("f.dat", c.content);
    // The same times for both files, so that the entries may be compared whole.
    fs::last_write_time(Src("f.dat"), fs::file_time_type(std::chrono::hours(400000)));
    job_.flags = (job_.flags & ~(BJ_SPEED_PRIORITY | BJ_NO_COMPRESS)) | c.flags;
    SelectedFile e = Listed("f.dat", c.listed);
    // These two times would differ between the two files, and they are part of the block's bytes.
    e.creationTime = e.lastAccessTime = 0x01D5000000000000ull;
    if (noTemporaryFiles) {
      FileFault fault;
      fault.operation = FileOperation::kOpen;
      fault.pathContains = (root_ / "tmp").string();
      fault.andLater = true;
      AddFileFaultForTesting(fault);
    }
    EntryRecord r;
    r.result = EncodeEntry(e, run_, s_);
    // Faults and limit are global, so both are put back before the volume is read and before the
    // next call.
    ClearFileFaultsForTesting();
    SetInMemoryLimitForTesting(0);
    FileClose(s_.file);
    s_.file = kInvalidFile;
    r.bytes = ReadHostFile(root_ / "out" / "ONE.001");
    r.lines = host.InfoLines();
    for (const auto& t : host.StatTexts()) r.fields.push_back(std::to_string(t.field) + "=" + t.text);
    for (const auto& p : host.Progress()) r.progress.push_back(std::to_string(p.done) + "/" + std::to_string(p.total));
    r.archiveCleared = (GetFileAttributes("C:\\f.dat") & FILE_ATTRIBUTE_ARCHIVE) == 0;
    EXPECT_TRUE(TempFolderEmpty());
    return r;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The limit is held against the listed size: 70000 listed under a limit of 70000 stays in
    // memory, and under 69999 it goes through the file. A listed size below 2 would not work here,
    // since a limit of 0 means the usual one.
    const EntryRecord inMemory = encode(c, c.listed, true);
    const EntryRecord throughFile = encode(c, c.listed - 1, false);
    EXPECT_EQ(inMemory.result, 1);
    EXPECT_EQ(inMemory.result, throughFile.result);
    EXPECT_EQ(inMemory.bytes, throughFile.bytes);
    EXPECT_EQ(inMemory.lines, throughFile.lines);
    EXPECT_EQ(inMemory.fields, throughFile.fields);
    EXPECT_EQ(inMemory.progress, throughFile.progress);
    EXPECT_EQ(inMemory.archiveCleared, throughFile.archiveCleared);
    // The bit is cleared exactly when the source still had its listed size.
    EXPECT_EQ(inMemory.archiveCleared, c.content.size() == c.listed);
    std::vector<Block> blocks;
    ASSERT_EQ(ParseBlocks(inMemory.bytes, &blocks, false), "");
    ASSERT_EQ(blocks.size(), 1u);
    // Picks the rows whose label begins with "text"; the label is part of the check, so rename
    // with care.
    if (c.content.size() == c.listed && !(c.flags & BJ_NO_COMPRESS) && c.label[0] == 't') {
      EXPECT_NE(blocks[0].method, 0);
    }
  }
}

// A read that fails in the middle of a source is no shrinking: the entry
// is stored at its listed size with zeros from the failed read on, a line
// names the file and the error, it counts as left undone, and the archive
// bit stays set so that the next differential backup takes the file again.
TEST_F(EntryEncodingTest, AFailedReadIsSaidAndKeepsTheArchiveBit) {
  struct Case {
    const char* label;
    uint32_t flags;
    uint32_t limit;  // 0: in memory
    // In memory the first read takes the source, so that one fails; through the temporary file the
    // second fails, after one piece of 64 KiB has come in.
    int nth;         // the read of the source that fails
    size_t intact;   // bytes stored before the failed read, for a stored entry
  } cases[] = {
      {"in memory, LZSS", 0, 0, 1, 0},
      {"in memory, stored", BJ_NO_COMPRESS, 0, 1, 0},
      {"through the temporary file, stored", BJ_NO_COMPRESS, 4096, 2, 65536},
      {"through the temporary file, LZSS", 0, 4096, 2, 0},
      {"through the temporary file, dictionary", BJ_SPEED_PRIORITY, 4096, 2, 0},
  };
  // More than one read of each way through the temporary file.
  const std::string content = Text(600000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    ResetRunTally();
    TestHost host;
    Put("f.dat", content);
    job_.flags = (job_.flags & ~(BJ_SPEED_PRIORITY | BJ_NO_COMPRESS)) | c.flags;
    SelectedFile e = Listed("f.dat", static_cast<uint32_t>(content.size()));
    SetInMemoryLimitForTesting(c.limit);
    // The fault is tied to the source's path, so reads of the temporary file neither fail nor
    // count.
    AddFileFaultForTesting({FileOperation::kRead, c.nth, EIO, "/src/f.dat", false});
    const int result = EncodeEntry(e, run_, s_);
    const int fired = FileFaultsFired();
    ClearFileFaultsForTesting();
    SetInMemoryLimitForTesting(0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(fired, 1);
    char line[1024];
    std::snprintf(line, sizeof line, msg(kMsgSourceReadFailed), "C:\\f.dat", std::strerror(EIO));
    EXPECT_EQ(host.InfoLines(), (std::vector<std::string>{"C:\\f.dat", line}));
    EXPECT_EQ(TheRunTally.shortfalls[static_cast<int>(Shortfall::kUnreadable)], 1);
    // The total is checked as well, so that the failed read is not counted a second time as a
    // source that shrank.
    EXPECT_EQ(ShortfallTotal(TheRunTally), 1);
    EXPECT_NE(GetFileAttributes("C:\\f.dat") & FILE_ATTRIBUTE_ARCHIVE, 0u);
    const std::vector<Block> blocks = Written();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size, content.size());
    // Bytes are compared for stored entries only. In the row with 65536 intact bytes, 534464 zeros
    // follow them.
    if (blocks[0].method == 0) {
      std::string expected = content.substr(0, c.intact) + std::string(content.size() - c.intact, '\0');
      EXPECT_TRUE(std::equal(blocks[0].data.begin(), blocks[0].data.end(), expected.begin(), expected.end()));
    }
    EXPECT_TRUE(TempFolderEmpty());
  }
}

// The directory iterator holds a descriptor of its own, which is in the count each time and drops
// out when two counts are compared.
size_t OpenDescriptors() {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) n += e.exists() ? 1 : 0;
  return n;
}

// Whichever way an entry ends, its source and temporary file are closed
// and the temporary file is gone.
TEST_F(EntryEncodingTest, EveryWayOutClosesTheSourceAndTheTemporaryFile) {
  struct Case {
    const char* label;
    std::string content;
    uint32_t remaining;  // the volume's capacity left
    int stopAnswer;      // 0: no stop asked
    int result;
  } cases[] = {
      {"stored", Noise(5000, 2), 1u << 30, 0, 1},
      {"compressed", Text(5000), 1u << 30, 0, 1},
      {"stopped in the encoder", Text(200000), 1u << 30, IDYES, 2},
      {"stored, the volume fills, no next medium", Noise(5000, 3), 100, 0, 2},
      {"compressed, the volume fills, no next medium", Text(5000), 100, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Fresh();
    TestHost host;
    Put("f.dat", c.content);
    SelectedFile e = Listed("f.dat", static_cast<uint32_t>(c.content.size()));
    // With 100 bytes left the entry cannot fit, and since the test offers no next medium, the run
    // ends.
    s_.remaining = c.remaining;
    if (c.stopAnswer) {
      host.SetDefaultBoxAnswer(c.stopAnswer);
      SaveAbortRequest = 1;
    }
    // Counted with the volume open, which is why a volume closed during the call is added back
    // below.
    const size_t before = OpenDescriptors();
    EXPECT_EQ(EncodeEntry(e, run_, s_), c.result);
    // A full volume is closed by the change of volume that failed.
    EXPECT_EQ(OpenDescriptors() + (IsOpenFile(s_.file) ? 0 : 1), before);
    EXPECT_TRUE(TempFolderEmpty());
    // After Yes the request stays set and would stop the next row too.
    SaveAbortRequest = 0;
  }
}

}  // namespace
}  // namespace backup_test
