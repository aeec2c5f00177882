/*
 * Checks the index list at three levels: the bytes of its saved file, the creation run that fills
 * it from a save set, and the commands around both. There is one global list, TheIndexList, so the
 * tests fill it by hand or through a worker run, act on it, and then look at what it still holds.
 * Files are read back from the folder behind drive D:, and boxes and messages from the recording
 * host. Result 0 means success for saving, loading and exporting, while the creation worker
 * returns 1 when it finishes and 2 when it stops early.
 */
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>

#include "inspect/index_list.h"
#include "inspect/index_list_commands.h"
#include "inspect/index_list_run.h"
#include "tests/inspect/reader_fixture.h"

namespace reader_test {
namespace {

FileInfo Info(uint32_t size, uint32_t dataSize, uint32_t attributes, uint16_t method) {
  FileInfo info{};
  info.size = size;
  info.dataSize = dataSize;
  info.attributes = attributes;
  info.method = method;
  info.lastWriteTime = When();
  // Nine seconds before the write time, so a record that mixed up the two times would fail the
  // comparisons with When().
  info.creationTime = When(-9);
  return info;
}

// Three entries, the second with a Japanese name whose second byte is 0x5C
// in code page 932, the third selected.
void ThreeEntries() {
  // A failed ASSERT here returns from this helper only; the calling test goes on with a shorter
  // list.
  IndexListStart("D:\\SET");
  ASSERT_NE(IndexListAppend("C:\\DATA\\A.TXT", 1, 61, Info(1234567, 1000, 0x21, 1)), nullptr);
  ASSERT_NE(IndexListAppend(A("C:\\DATA\\表.TXT").c_str(), 2, 7, Info(0, 0, 0, 0)), nullptr);
  IndexEntry* third = IndexListAppend("C:\\Z", 3, 0x01020304, Info(10, 10, 0x06, 2));
  ASSERT_NE(third, nullptr);
  third->selected = 1;
}

uint32_t Le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  // Goes from the highest byte down, so 04 03 02 01 gives 0x01020304. The cast keeps bytes above
  // 0x7F from being sign-extended. The caller must know that four bytes exist at this offset.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}

class IndexListTest : public ReaderTest {};

TEST_F(IndexListTest, SaveWritesHeaderAndRecordsFieldByField) {
  ThreeEntries();
  ASSERT_EQ(IndexListSave("D:\\LIST.IDX"), 0);
  const std::string b = Read(Sets("LIST.IDX"));
  // The header is a 2-byte version and a 260-byte name; each entry adds 300 bytes, so three make
  // 1162.
  ASSERT_EQ(b.size(), 262u + 3 * 300);
  EXPECT_EQ(b.substr(0, 2), std::string("\x00\x02", 2));
  EXPECT_EQ(std::string(b.c_str() + 2), "D:\\SET");
  const size_t r0 = 262, r2 = 262 + 600;
  EXPECT_NE(Le32(b, r0), 0u);       // link word of a record with a successor
  EXPECT_EQ(Le32(b, r2), 0u);       // and of the last
  EXPECT_EQ(Le32(b, r2 + 4), 1u);   // selected
  EXPECT_EQ(Le32(b, r2 + 8), 3u);   // volume
  EXPECT_EQ(Le32(b, r2 + 12), 0x01020304u);
  EXPECT_EQ(std::string(b.c_str() + r2 + 16), "C:\\Z");
  EXPECT_EQ(Le32(b, r0 + 276), 1234567u);
  EXPECT_EQ(Le32(b, r0 + 280), 1000u);
  EXPECT_EQ(Le32(b, r0 + 284), 0x21u);
  EXPECT_EQ(Le32(b, r0 + 288) | (uint64_t{Le32(b, r0 + 292)} << 32), When());
  EXPECT_EQ(b[r0 + 296], 1);
  EXPECT_EQ(b[r2 + 296], 2);
  EXPECT_EQ(b.substr(r0 + 298, 2), std::string("\0\0", 2));
}

TEST_F(IndexListTest, LoadGivesBackTheListWithItsMarks) {
  ThreeEntries();
  ASSERT_EQ(IndexListSave("D:\\LIST.IDX"), 0);
  IndexListClear();
  ASSERT_EQ(IndexListLoad("D:\\LIST.IDX"), 0);
  EXPECT_EQ(TheIndexList.header.version, 0x0200);
  EXPECT_STREQ(TheIndexList.header.linkedSaveSetName, "D:\\SET");
  ASSERT_EQ(IndexListCount(), 3u);
  const IndexEntry* e = IndexListFirst();
  EXPECT_STREQ(e->name, "C:\\DATA\\A.TXT");
  EXPECT_EQ(e->selected, 0u);
  EXPECT_EQ(e->position, 61u);
  e = e->next.get();
  EXPECT_EQ(std::string(e->name), A("C:\\DATA\\表.TXT"));
  e = e->next.get();
  EXPECT_EQ(e->selected, 1u);
  EXPECT_EQ(e->volume, 3u);
  EXPECT_EQ(e->method, 2);
  EXPECT_EQ(e->attributes, 0x06u);
  EXPECT_EQ(e->lastWriteTime, When());
  EXPECT_EQ(IndexListSelectedCount(), 1u);
  // Appending after a load goes on at the end.
  ASSERT_NE(IndexListAppend("C:\\LAST", 1, 1, Info(1, 1, 0, 0)), nullptr);
  // e is still the loaded third entry, so this fails if the load does not leave the end of the
  // list where appending can continue.
  EXPECT_STREQ(e->next->name, "C:\\LAST");
}

TEST_F(IndexListTest, EmptyListSavesAsTheHeaderAlone) {
  IndexListStart("D:\\EMPTYSET");
  ASSERT_EQ(IndexListSave("D:\\E.IDX"), 0);
  EXPECT_EQ(fs::file_size(Sets("E.IDX")), 262u);
  IndexListStart("D:\\OTHER");
  ASSERT_EQ(IndexListLoad("D:\\E.IDX"), 0);
  EXPECT_EQ(IndexListExists(), 0);
  EXPECT_STREQ(TheIndexList.header.linkedSaveSetName, "D:\\EMPTYSET");
}

TEST_F(IndexListTest, ExportWritesTheTextWithLineFeedCarriageReturn) {
  ThreeEntries();
  ASSERT_EQ(IndexListExportText("D:\\LIST.TXT"), 0);
  // Lines end in line feed, carriage return, in that order. The ratio is data size over size:
  // 1,000 / 1,234,567 is 0.08%, and an entry of size 0 shows 100.00%. Attributes 0x21 print as
  // r--a and 0x06 as -hs-.
  const std::string expected =
      A("セーブセットファイル D:\\SET のためのインデックスリスト\n\r\n\r") +
      "[1] C:\\DATA\\A.TXT\n\r"
      "      1,234,567          1,000    0.08%  2021-03-04 05:06:07 r--a\n\r" +
      A("[2] C:\\DATA\\表.TXT\n\r") +
      "              0              0  100.00%  2021-03-04 05:06:07 ----\n\r"
      "[3] C:\\Z\n\r"
      "             10             10  100.00%  2021-03-04 05:06:07 -hs-\n\r" +
      A("\n\r以上\n\r");
  EXPECT_EQ(Read(Sets("LIST.TXT")), expected);
}

struct BadFile {
  const char* what;
  size_t keep;  // bytes of the good three-entry file kept
  int result;
};

TEST_F(IndexListTest, DamagedIndexFilesLeaveThePreviousListInPlace) {
  ThreeEntries();
  ASSERT_EQ(IndexListSave("D:\\GOOD.IDX"), 0);
  const std::string good = Read(Sets("GOOD.IDX"));
  // The three lengths are 879, 263 and 1161 bytes. Each ends inside a record, so the load has to
  // refuse the whole file, even where complete records come first.
  for (const BadFile& c : {BadFile{"a record cut short by 17 bytes", 262 + 300 * 2 + 17, 153},
                           BadFile{"one byte after the header", 263, 153},
                           BadFile{"a record lacking its last byte", 262 + 300 * 3 - 1, 153}}) {
    SCOPED_TRACE(c.what);
    std::ofstream(Sets("BAD.IDX"), std::ios::binary) << good.substr(0, c.keep);
    // A new one-entry list for each case, so a load that replaced it in part would show in the
    // count, the name or the link.
    IndexListStart("D:\\MINE");
    ASSERT_NE(IndexListAppend("C:\\KEEP", 1, 2, Info(3, 3, 0, 0)), nullptr);
    EXPECT_EQ(IndexListLoad("D:\\BAD.IDX"), c.result);
    ASSERT_EQ(IndexListCount(), 1u);
    EXPECT_STREQ(IndexListFirst()->name, "C:\\KEEP");
    EXPECT_STREQ(TheIndexList.header.linkedSaveSetName, "D:\\MINE");
  }
  EXPECT_EQ(IndexListLoad("D:\\MISSING.IDX"), 1011);
  EXPECT_EQ(IndexListCount(), 1u);
}

TEST_F(IndexListTest, HostileIndexFileNamesAreCutAtTheirLastByte) {
  // Both name fields hold 260 bytes, so keeping a terminating zero leaves 259. The record's link
  // word is non-zero too although no record follows, yet one entry is loaded, so the count does
  // not come from that word.
  std::string b(262 + 300, '\x41');  // no terminating zero anywhere
  b[0] = 0;
  b[1] = 2;
  std::ofstream(Sets("X.IDX"), std::ios::binary) << b;
  ASSERT_EQ(IndexListLoad("D:\\X.IDX"), 0);
  EXPECT_EQ(std::strlen(TheIndexList.header.linkedSaveSetName), 259u);
  ASSERT_EQ(IndexListCount(), 1u);
  EXPECT_EQ(std::strlen(IndexListFirst()->name), 259u);
  // A short header is taken as it is, the rest zero.
  std::ofstream(Sets("S.IDX"), std::ios::binary) << std::string("\x00\x02" "D:\\S", 6);
  ASSERT_EQ(IndexListLoad("D:\\S.IDX"), 0);
  EXPECT_STREQ(TheIndexList.header.linkedSaveSetName, "D:\\S");
  EXPECT_EQ(IndexListExists(), 0);
}

TEST_F(IndexListTest, AFailedSaveLeavesTheOldFileWhole) {
  ThreeEntries();
  EXPECT_EQ(IndexListSave("D:\\SUB\\L.IDX"), 1011);  // no such folder
  fs::create_directories(Sets("SUB"));
  ASSERT_EQ(IndexListSave("D:\\SUB\\L.IDX"), 0);
  const std::string before = Read(Sets("SUB/L.IDX"));
  ASSERT_NE(IndexListAppend("C:\\MORE", 1, 1, Info(1, 1, 0, 0)), nullptr);
  // Writes past 300 bytes fail (as on a full disk), even for root.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // The 262-byte header fits under 300 bytes but no whole record does. Only the soft limit is
  // lowered, so it can be raised again without privileges. Ignoring SIGXFSZ turns the signal into
  // a write error instead of the end of the test process.
  small.rlim_cur = 300;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = IndexListSave("D:\\SUB\\L.IDX");
  const int exported = IndexListExportText("D:\\SUB\\L.IDX");
  // The limit applies to the whole process, so it is lifted before the checks, whose own output
  // could otherwise be cut off.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(result, 1013);
  EXPECT_EQ(exported, 1013);
  EXPECT_EQ(Read(Sets("SUB/L.IDX")), before);
  int files = 0;  // no temporary file is left behind
  for (auto& p : fs::directory_iterator(Sets("SUB"))) files += p.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(IndexListTest, SelectAllAndNoneMarkEveryEntry) {
  ThreeEntries();
  // The third entry is already selected, so selecting all must set the mark and not toggle it.
  IndexListSelectAll();
  EXPECT_EQ(IndexListSelectedCount(), 3u);
  IndexListSelectNone();
  EXPECT_EQ(IndexListSelectedCount(), 0u);
}

TEST_F(IndexListTest, ALongListIsFreedWithoutDeepRecursion) {
  IndexListStart("D:\\SET");
  // Each entry owns the next one, so plain destruction would nest 300,000 deep; clearing has to
  // unlink entry by entry. Appending must not walk from the front either, which would take about
  // 45 billion steps here.
  for (int i = 0; i < 300000; ++i) ASSERT_NE(IndexListAppend("C:\\F", 1, i, Info(1, 1, 0, 0)), nullptr);
  EXPECT_EQ(IndexListCount(), 300000u);
  IndexListClear();
  EXPECT_EQ(IndexListExists(), 0);
  EXPECT_EQ(TheIndexList.header.version, 0);
}

// C:\D with three files across three volumes; returns the stream.
SaveSetBytes ThreeVolumeSet(ReaderTest* t) {
  SaveSetBytes set;
  set.Header().Dir("C:\\D").Stored("C:\\D\\ONE", std::string(700, '1'));
  set.Dir("C:\\D\\SUB").Stored("C:\\D\\SUB\\TWO", std::string(900, '2')).Stored("C:\\D\\THREE", "3").End();
  return set;
}

TEST_F(IndexListTest, CreationRecordsVolumeAndPositionOfEveryFilesData) {
  SaveSetBytes set = ThreeVolumeSet(this);
  // The numbers are volume sizes, not offsets: the volumes end at stream offsets 500 and 1500, and
  // the third takes the rest.
  WriteSet(set, {500, 1000});
  ASSERT_EQ(CreateIndexWorker(&viewRun_), 1);
  EXPECT_EQ(host_.BoxTexts(), std::vector<std::string>{msg(68)});
  EXPECT_STREQ(TheIndexList.header.linkedSaveSetName, "D:\\SET");
  EXPECT_EQ(TheIndexList.header.version, 0x0200);
  struct Where {
    std::string name;
    uint32_t volume, position;
  };
  std::vector<Where> expected;
  const char* names[] = {"C:\\D\\ONE", "C:\\D\\SUB\\TWO", "C:\\D\\THREE"};
  for (int i = 0; i < 3; ++i) {
    size_t at = set.dataAt[i];
    uint32_t volume = at < 500 ? 1 : at < 1500 ? 2 : 3;
    // A position counts from the start of its own volume: data at stream offset 900 would be
    // volume 2, position 400.
    uint32_t position = static_cast<uint32_t>(volume == 1 ? at : volume == 2 ? at - 500 : at - 1500);
    expected.push_back({names[i], volume, position});
  }
  size_t i = 0;
  for (const IndexEntry* e = IndexListFirst(); e; e = e->next.get(), ++i) {
    ASSERT_LT(i, expected.size());
    EXPECT_EQ(e->name, expected[i].name);
    EXPECT_EQ(e->volume, expected[i].volume) << e->name;
    EXPECT_EQ(e->position, expected[i].position) << e->name;
    EXPECT_EQ(e->selected, 0u);
  }
  EXPECT_EQ(i, 3u);
  const auto messages = host_.MainMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].message, UM_INSPECTEND);
}

TEST_F(IndexListTest, CreationOnARejectedHeaderShows2041Then2080) {
  SaveSetBytes set;
  set.Header(0x07).End();
  WriteSet(set);
  EXPECT_EQ(CreateIndexWorker(&viewRun_), 2);
  EXPECT_EQ(host_.BoxTexts(), (std::vector<std::string>{msg(41), msg(80)}));
  EXPECT_EQ(host_.Boxes()[1].style, MB_ICONEXCLAMATION);
}

TEST_F(IndexListTest, CreationAsksTheViewsStopQuestion) {
  for (int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer == IDYES ? "yes" : "no");
    TestHost host;
    IndexListClear();
    WriteSet(ThreeVolumeSet(this));
    // The stop flag is global, so a request from an earlier pass must not carry over into this
    // one.
    VtAbortRequest = 0;
    host.QueueBoxAnswer(answer);
    host.RaiseAbortAt(StatDialog::kVt, 1, TestHost::Call::kStatProgress);
    EXPECT_EQ(CreateIndexWorker(&viewRun_), answer == IDYES ? 2 : 1);
    EXPECT_EQ(host.CountBoxes(2050), 1);
    EXPECT_EQ(host.CountBoxes(answer == IDYES ? 2080 : 2068), 1);
    // Stopping leaves no partial list behind; going on yields all three files.
    EXPECT_EQ(IndexListCount(), answer == IDYES ? 0u : 3u);
  }
}

TEST_F(IndexListTest, CreateCommandAsksBeforeDestroyingAList) {
  ThreeEntries();
  host_.QueueBoxAnswer(IDNO);
  EXPECT_EQ(ConfirmIndexListReplace(nullptr), 0);
  EXPECT_EQ(IndexListCount(), 3u);
  host_.QueueBoxAnswer(IDYES);
  EXPECT_EQ(ConfirmIndexListReplace(nullptr), 1);
  EXPECT_EQ(IndexListExists(), 0);
  EXPECT_EQ(host_.CountBoxes(2067), 2);
  // Without a list nothing is asked.
  EXPECT_EQ(ConfirmIndexListReplace(nullptr), 1);
  EXPECT_EQ(host_.CountBoxes(2067), 2);
}

TEST_F(IndexListTest, CreateCommandTurnsCommandsOffAndTitlesTheStatusDialog) {
  PrepareCreateIndexRun(nullptr, TheViewTestJob);
  const auto messages = host_.MainMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, UM_ENABLECOMMANDS);
  EXPECT_EQ(messages[0].wparam, 0u);
  EXPECT_EQ(TheViewTestRunRecord.job, &TheViewTestJob);
  EXPECT_EQ(host_.FieldText(StatDialog::kVt, 0), A("インデックスリスト作成"));
  EXPECT_EQ(IndexListCommandTitle(kCmdIndexSave), 70);
  EXPECT_EQ(IndexListCommandTitle(kCmdIndexLoad), 71);
}

TEST_F(IndexListTest, FileCommandsReportCompletionOrWriteFailure) {
  for (int command : {kCmdIndexExport, kCmdIndexEditLink, kCmdIndexSave})
    EXPECT_EQ(IndexListCommandAvailable(nullptr, command), 0);
  EXPECT_EQ(IndexListCommandAvailable(nullptr, kCmdIndexLoad), 1);
  // One box for each of the three commands refused for want of a list; loading needs none.
  EXPECT_EQ(host_.CountBoxes(2069), 3);
  ThreeEntries();
  EXPECT_EQ(IndexListCommandAvailable(nullptr, kCmdIndexSave), 1);
  // Drops the 2069 boxes so that the texts below belong to the file commands alone.
  host_.ClearRecords();
  EXPECT_EQ(IndexListSaveCommand(nullptr, "D:\\C.IDX"), 0);
  EXPECT_NE(IndexListExportCommand(nullptr, "D:\\NOWHERE\\C.TXT"), 0);
  EXPECT_NE(IndexListLoadCommand(nullptr, "D:\\NOWHERE.IDX"), 0);
  EXPECT_EQ(IndexListCount(), 3u);
  EXPECT_EQ(host_.BoxTexts(), (std::vector<std::string>{msg(38), msg(33), msg(33)}));
  const auto boxes = host_.Boxes();
  EXPECT_EQ(boxes[0].style, MB_ICONINFORMATION);
  EXPECT_EQ(boxes[1].style, MB_ICONHAND);
  IndexListEditLinkCommand("D:\\NEWNAME");
  EXPECT_STREQ(TheIndexList.header.linkedSaveSetName, "D:\\NEWNAME");
}

}  // namespace
}  // namespace reader_test
