#include <sys/stat.h>

#include <cstdio>

#include "inspect/index_list.h"
#include "inspect/index_list_commands.h"
#include "inspect/index_list_run.h"
#include "restore/restore_run.h"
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
    WriteSet(set, {500, 1000});
    ASSERT_EQ(CreateIndexWorker(&viewRun_), 1);
    host_.ClearRecords();
    TheRestoreJob.flags = RJ_INDEX_RESTORE;
  }
  IndexEntry* Entry(int i) {
    IndexEntry* e = IndexListFirst();
    while (i-- > 0 && e) e = e->next.get();
    return e;
  }
  int Run() { return IndexRestoreWorker(&restoreRun_); }
};

TEST_F(IndexRestoreTest, RestoresOnlyTheSelectedEntriesInListOrder) {
  IndexedSet();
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
  EXPECT_TRUE(host_.MediaCalls().empty());
}

struct BadEntry {
  const char* what;
  uint32_t volume;
  uint32_t position;
  const char* name;
};

TEST_F(IndexRestoreTest, DamagedEntriesEndTheRunWithoutHarm) {
  IndexedSet();
  const std::vector<BadEntry> cases = {
      {"volume 0", 0, 10, nullptr},
      {"a volume that does not exist", 9, 10, nullptr},
      {"a position beyond the volume's end", 1, 0x7FFFFFF0, nullptr},
      {"a stored name leaving the restore path", 1, 0, "C:\\..\\..\\ESC"},
  };
  for (const BadEntry& c : cases) {
    SCOPED_TRACE(c.what);
    host_.ClearRecords();
    IndexEntry* e = Entry(0);
    const uint32_t volume = e->volume, position = e->position;
    e->selected = 1;
    e->volume = c.volume;
    e->position = c.position;
    if (c.name) std::snprintf(e->name, sizeof e->name, "%s", c.name);
    Entry(2)->selected = 1;
    ASSERT_EQ(Run(), 2);
    const Lines lines = host_.InfoLines();
    EXPECT_EQ(lines.back(), A("ユーザー要求またはエラーなどの理由で処理は中止されました"));
    EXPECT_FALSE(fs::exists(Out("D/THREE")));  // the walk ended at the first entry
    if (c.name) {
      char refusal[600];
      std::snprintf(refusal, sizeof refusal, msg(137), c.name);
      EXPECT_EQ(lines, (Lines{A(kStarted), refusal,
                              A("ユーザー要求またはエラーなどの理由で処理は中止されました")}));
    } else {
      EXPECT_EQ(lines.size(), 2u);
    }
    e->volume = volume;
    e->position = position;
    std::snprintf(e->name, sizeof e->name, "%s", "C:\\D\\ONE");
    IndexListSelectNone();
  }
  EXPECT_FALSE(fs::exists(root_ / "ESC"));
}

TEST_F(IndexRestoreTest, ASkippedEntryEndsTheIndexRestore) {
  IndexedSet();
  std::ofstream(Out("ONE")) << "old";
  IndexListSelectAll();
  TheRestoreJob.flags |= RJ_NO_DIRECTORIES | RJ_ASK_OVERWRITE | RJ_ANSWER_NO;
  ASSERT_EQ(Run(), 2);
  EXPECT_EQ(host_.InfoLines(),
            (Lines{A(kStarted), A("ユーザー要求またはエラーなどの理由で処理は中止されました")}));
  EXPECT_EQ(Read(Out("ONE")), "old");
  EXPECT_FALSE(fs::exists(Out("TWO")));
}

TEST_F(IndexRestoreTest, ARestoreFromALoadedIndexFileOpensTheLinkedSaveSet) {
  IndexedSet();
  Entry(1)->selected = 1;
  ASSERT_EQ(IndexListSave("D:\\SET.IDX"), 0);
  fs::rename(Sets("SET.001"), Sets("MOVED.001"));
  fs::rename(Sets("SET.002"), Sets("MOVED.002"));
  fs::rename(Sets("SET.003"), Sets("MOVED.003"));
  IndexListClear();
  ASSERT_EQ(IndexListLoad("D:\\SET.IDX"), 0);
  std::strcpy(TheRestoreJob.saveSetName, "D:\\MOVED");
  LinkIndexListToSaveSet(TheRestoreJob.saveSetName);
  EXPECT_STREQ(TheIndexList.header.linkedSaveSetName, "D:\\MOVED");
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(Read(Out("D/SUB/TWO")), std::string(900, '2'));
}

}  // namespace
}  // namespace reader_test
