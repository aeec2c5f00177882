/*
 * The tests build a save set of three files over three volumes, index it with CreateIndexWorker
 * and restore chosen entries with IndexRestoreWorker. IndexedSet comes first, since it fills the
 * index list and sets the job's flags; then entries are marked, Run is called, and the information
 * lines, the restored files and the counters are checked. Several tests alter the list or a volume
 * file between indexing and the run, to see which entries are refused and whether the others still
 * arrive. The list, TheRestoreJob and TheRunTally are globals shared with the workers.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "inspect/index_list.h"
#include "inspect/index_list_commands.h"
#include "inspect/index_list_run.h"
#include "restore/index_restore_worker.h"
#include "restore/restore_run.h"
#include "shell/message_ids.h"
#include "shell/run_tally.h"
#include "tests/inspect/reader_fixture.h"

namespace reader_test {
namespace {

using Lines = std::vector<std::string>;

const char* kStarted = "セーブセットのインデックスリストアを開始します";

class IndexRestoreTest : public ReaderTest {
 protected:
  // Three files over three volumes, indexed by the creation run.
  void IndexedSet() {
    SaveSetBytes set;
    set.Header().Dir("C:\\D").Stored("C:\\D\\ONE", std::string(700, '1'));
    FileEntry two;
    two.name = "C:\\D\\SUB\\TWO";
    two.data.assign(900, '2');
    two.size = 900;
    set.Dir("C:\\D\\SUB").File(two);
    FileEntry three;
    three.name = "C:\\D\\THREE";
    three.data = Bytes("three");
    three.size = 5;
    three.lastWrite = When(86400);
    three.attributes = 0x21;
    set.File(three).End();
    // The numbers are the sizes of volumes 1 and 2; volume 3 takes the rest. ONE's data start at
    // 70 in the stream and cross into volume 2. TWO's start at 842, which is 342 in volume 2, so
    // 658 of its bytes lie there and 242 in volume 3. THREE lies wholly in volume 3.
    WriteSet(set, {500, 1000});
    ASSERT_EQ(CreateIndexWorker(&viewRun_), 1);
    // The creation run leaves records of its own, and the tests compare the lines of the restore
    // exactly.
    host_.ClearRecords();
    // The flags are assigned, not added, so a test that needs more of them must set them after
    // this call.
    TheRestoreJob.flags = RJ_INDEX_RESTORE;
  }
  IndexEntry* Entry(int i) {
    // An index past the end gives null, so callers that use the result directly must stay within 0
    // to 2.
    IndexEntry* e = IndexListFirst();
    while (i-- > 0 && e) e = e->next.get();
    return e;
  }
  int Run() { return IndexRestoreWorker(&restoreRun_); }
};

TEST_F(IndexRestoreTest, RestoresOnlyTheSelectedEntriesInListOrder) {
  IndexedSet();
  // The marks are set last entry first, so the order of the lines below comes from the list and
  // not from the marking.
  Entry(2)->selected = 1;
  Entry(0)->selected = 1;
  LinkIndexListToSaveSet(TheRestoreJob.saveSetName);
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(host_.InfoLines(),
            (Lines{A(kStarted), "C:\\D\\ONE", "C:\\D\\THREE", A("処理は正常に終了しました")}));
  EXPECT_EQ(Read(Out("D/ONE")), std::string(700, '1'));
  EXPECT_EQ(Read(Out("D/THREE")), "three");
  EXPECT_FALSE(fs::exists(Out("D/SUB/TWO")));
  struct stat st {};
  ASSERT_EQ(stat(Out("D/THREE").c_str(), &st), 0);
  int64_t s = 0, ns = 0;
  FileTimeToUnix(When(86400), &s, &ns);
  EXPECT_EQ(st.st_mtim.tv_sec, s);
  // Bit 0x01 is the read-only attribute, part of the 0x21 stored with THREE.
  EXPECT_EQ(GetFileAttributes("R:\\D\\THREE") & 0x01u, 0x01u);
  EXPECT_EQ(restoreRun_.restored, 2u);
  const auto messages = host_.MainMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].message, UM_RESTOREEND);
}

TEST_F(IndexRestoreTest, AnEntryWhoseDataCrossIntoTheNextVolumeIsWhole) {
  IndexedSet();
  Entry(1)->selected = 1;  // TWO: 900 bytes from volume 2 into volume 3
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(Read(Out("D/SUB/TWO")), std::string(900, '2'));
}

TEST_F(IndexRestoreTest, NothingSelectedEndsAtOnceWithTheStoppedLine) {
  IndexedSet();
  ASSERT_EQ(Run(), 2);
  EXPECT_EQ(host_.InfoLines(),
            (Lines{A(kStarted), A("ユーザー要求またはエラーなどの理由で処理は中止されました")}));
  // With nothing marked the run ends before it asks for a volume.
  EXPECT_TRUE(host_.MediaCalls().empty());
}

struct BadEntry {
  const char* what;
  uint32_t volume;
  uint32_t position;
  // When set, this replaces the entry's name and the position of the row is not used; null leaves
  // the name and alters the position.
  const char* name;
  int result;        // of the run
  MessageId lineId;  // the line naming the entry (or the volume)
  bool threeRestored;
};

// An entry that the set does not hold, or whose name is refused, gets its
// line and the run goes on with the next selected entry; a volume that is
// not had ends the run, with a line naming it.
TEST_F(IndexRestoreTest, DamagedEntriesAreReportedWithoutHarm) {
  IndexedSet();
  const std::vector<BadEntry> cases = {
      {"volume 0", 0, 10, nullptr, 1, kMsgIndexEntryDiffers, true},
      {"a volume that does not exist", 9, 10, nullptr, 2, kMsgVolumeNotOpened, false},
      {"a position beyond the volume's end", 1, 0x7FFFFFF0, nullptr, 1, kMsgIndexEntryDiffers, true},
      {"a position where no entry's data begin", 1, 100, nullptr, 1, kMsgIndexEntryDiffers, true},
      {"a stored name leaving the restore path", 1, 0, "C:\\..\\..\\ESC", 1, kMsgRestoreDotDot, true},
  };
  for (const BadEntry& c : cases) {
    SCOPED_TRACE(c.what);
    host_.ClearRecords();
    // The cases share one set and one list, so THREE from the round before would hide a run that
    // stopped early.
    fs::remove_all(Out("D"));
    IndexEntry* e = Entry(0);
    // Entry 0 is altered in place and the index is not built again, so its old values are put back
    // at the end of the round.
    const uint32_t volume = e->volume, position = e->position;
    e->selected = 1;
    e->volume = c.volume;
    if (c.name) {
      std::snprintf(e->name, sizeof e->name, "%s", c.name);
    } else {
      e->position = c.position;
    }
    // THREE comes after the bad entry in the list, so its file shows whether the run went on.
    Entry(2)->selected = 1;
    ASSERT_EQ(Run(), c.result);
    const Lines lines = host_.InfoLines();
    EXPECT_EQ(lines.back(), A(c.result == 1 ? "処理は正常に終了しました"
                                            : "ユーザー要求またはエラーなどの理由で処理は中止されました"));
    EXPECT_EQ(fs::exists(Out("D/THREE")), c.threeRestored);
    char named[600];
    // A missing volume is named by its file, number 9 giving the ending .009. The other lines
    // carry the entry's name as altered, so this has to come before the name is put back.
    std::snprintf(named, sizeof named, msg(c.lineId), c.lineId == kMsgVolumeNotOpened ? "D:\\SET.009" : e->name);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(named)), 1);
    // The total is 1 in each such round, not growing, so the tally starts afresh with a run.
    if (c.result == 1) { EXPECT_EQ(ShortfallTotal(TheRunTally), 1); }
    e->volume = volume;
    e->position = position;
    std::snprintf(e->name, sizeof e->name, "%s", "C:\\D\\ONE");
    IndexListSelectNone();
  }
  EXPECT_FALSE(fs::exists(root_ / "ESC"));
}

TEST_F(IndexRestoreTest, ASkippedEntryIsReportedAndTheRunGoesOn) {
  IndexedSet();
  std::ofstream(Out("ONE")) << "old";
  IndexListSelectAll();
  // Without directories the files land directly in the restore path, where the old ONE lies in the
  // way. RJ_ANSWER_NO settles the overwrite question, and TWO and THREE have nothing to overwrite.
  TheRestoreJob.flags |= RJ_NO_DIRECTORIES | RJ_ASK_OVERWRITE | RJ_ANSWER_NO;
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(host_.InfoLines(),
            (Lines{A(kStarted), A("C:\\D\\ONE → このファイルのリストアはスキップされました"),
                   "C:\\D\\SUB\\TWO", "C:\\D\\THREE", A("処理は正常に終了しました")}));
  EXPECT_EQ(Read(Out("ONE")), "old");
  EXPECT_EQ(Read(Out("TWO")), std::string(900, '2'));
  EXPECT_EQ(restoreRun_.skipped, 1u);
}

struct Change {
  const char* what;
  // The offset counts from the start of the 40 bytes that stand directly before the data. For
  // "size", byte 4 changes from 5 to 6.
  int offset;  // into THREE's FileInfo
  uint8_t value;
};

// The set was changed after its index was made: the entry whose FileInfo
// no longer agrees is refused and nothing is written under its name.
TEST_F(IndexRestoreTest, AnEntryWhoseStoredInfoDiffersFromTheIndexIsRefused) {
  const std::vector<Change> changes = {
      {"size", 4, 6}, {"last-write time", 24, 0x11}, {"method", 32, 1}, {"data size", 36, 9}};
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Out("D"));
    IndexListClear();
    // The set is written and indexed anew for each case, so a single field differs at a time.
    IndexedSet();
    const IndexEntry* three = Entry(2);
    const fs::path volume = Sets("SET.00" + std::to_string(three->volume));
    std::string bytes = Read(volume);
    // An entry's position is the offset of its first data byte within its volume file. THREE's is
    // 299, so its FileInfo starts at 259 and the size byte lies at 263.
    bytes[three->position - 40 + c.offset] = static_cast<char>(c.value);
    std::ofstream(volume, std::ios::binary) << bytes;
    IndexListSelectAll();
    ASSERT_EQ(Run(), 1);
    char refused[600];
    std::snprintf(refused, sizeof refused, msg(kMsgIndexEntryDiffers), "C:\\D\\THREE");
    EXPECT_EQ(host_.InfoLines(), (Lines{A(kStarted), "C:\\D\\ONE", "C:\\D\\SUB\\TWO", refused,
                                        A("処理は正常に終了しました")}));
    EXPECT_FALSE(fs::exists(Out("D/THREE")));
    EXPECT_EQ(TheRunTally.shortfalls[static_cast<int>(Shortfall::kNotMatching)], 1);
  }
}

TEST_F(IndexRestoreTest, ADamagedDataByteGivesTheMismatchLine) {
  IndexedSet();
  const IndexEntry* two = Entry(1);  // from volume 2 into volume 3
  const fs::path volume = Sets("SET.00" + std::to_string(two->volume));
  std::string bytes = Read(volume);
  // One flipped bit in the fourth data byte leaves the FileInfo in agreement with the index. The
  // entry is therefore accepted, and the difference shows when the check code is compared; the run
  // still ends with 1.
  bytes[two->position + 3] ^= 0x01;
  std::ofstream(volume, std::ios::binary) << bytes;
  IndexListSelectAll();
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(host_.InfoLines(),
            (Lines{A(kStarted), "C:\\D\\ONE",
                   A("C:\\D\\SUB\\TWO → ファイル情報が異常です。チェックコードが一致しませんでした"),
                   "C:\\D\\THREE", A("処理は正常に終了しました")}));
  EXPECT_EQ(restoreRun_.mismatches, 1u);
}

TEST_F(IndexRestoreTest, ARestoreFromALoadedIndexFileOpensTheLinkedSaveSet) {
  IndexedSet();
  // The mark is set before the save and not again after the load, so a restored TWO shows that the
  // index file carries the selection.
  Entry(1)->selected = 1;
  ASSERT_EQ(IndexListSave("D:\\SET.IDX"), 0);
  fs::rename(Sets("SET.001"), Sets("MOVED.001"));
  fs::rename(Sets("SET.002"), Sets("MOVED.002"));
  fs::rename(Sets("SET.003"), Sets("MOVED.003"));
  IndexListClear();
  ASSERT_EQ(IndexListLoad("D:\\SET.IDX"), 0);
  std::strcpy(TheRestoreJob.saveSetName, "D:\\MOVED");
  // The saved index was made from D:\SET, whose volumes have been renamed. The link directs the
  // loaded list to the new name.
  LinkIndexListToSaveSet(TheRestoreJob.saveSetName);
  EXPECT_STREQ(TheIndexList.header.linkedSaveSetName, "D:\\MOVED");
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(Read(Out("D/SUB/TWO")), std::string(900, '2'));
}

}  // namespace
}  // namespace reader_test
