/*
 * Builds save sets byte by byte, has WriteSet store them as one or more volumes, and runs
 * ViewWorker or TestWorker on them through the fixture's viewRun_. The checks then read what the
 * test host recorded: info lines, message boxes, progress, media requests and messages to the main
 * window. A worker is expected to return 1 when it reaches the end of the set, even if a check
 * code did not match, and 2 when damage, a volume that cannot be had or the user's answer stopped
 * it.
 */
#include <cstdio>

#include "inspect/view_test_run.h"
#include "tests/inspect/reader_fixture.h"

namespace reader_test {
namespace {

using Lines = std::vector<std::string>;

// C:\DATA with A.TXT (abc, read-only and archive), an empty file, and a
// method-1 entry whose data are half its size (its check code given).
SaveSetBytes SmallSet() {
  SaveSetBytes set;
  set.Header().Dir("C:\\DATA").Stored("C:\\DATA\\A.TXT", "abc", 0x21).Stored("C:\\DATA\\EMPTY", "", 0);
  FileEntry half;
  half.name = "C:\\DATA\\HALF.BIN";
  // The listing's ratio is stored bytes over original size: 600,000 / 1,200,000 gives 50.00%.
  half.size = 1200000;
  half.data.assign(600000, 0x5A);
  half.method = 1;
  // Hidden (0x02) plus system (0x04), listed as -hs-; the 0x21 of A.TXT is read-only plus archive,
  // listed as r--a.
  half.attributes = 0x06;
  half.checkCode = 0x1234;
  set.File(half).End();
  return set;
}

class ViewTestTest : public ReaderTest {};

TEST_F(ViewTestTest, ViewListsEveryEntryWithItsSizesRatioTimeAttributesAndCode) {
  WriteSet(SmallSet());
  // The view lists the check codes as stored without computing them, so the 1234 that does not fit
  // HALF.BIN still gives 1.
  EXPECT_EQ(ViewWorker(&viewRun_), 1);
  // EMPTY pins the ratio of a file of size 0: 100.00%, with no division by zero.
  const Lines expected = {
      A("セーブセットの閲覧を開始します"),
      "[C:\\DATA]",
      "C:\\DATA\\A.TXT",
      "              3             3  100.00%  2021-03-04 05:06:07 r--a AEB5",
      "C:\\DATA\\EMPTY",
      "              0             0  100.00%  2021-03-04 05:06:07 ---- 0000",
      "C:\\DATA\\HALF.BIN",
      "      1,200,000       600,000   50.00%  2021-03-04 05:06:07 -hs- 1234",
      A("処理は正常に終了しました"),
  };
  EXPECT_EQ(host_.InfoLines(), expected);
  const auto progress = host_.Progress();
  ASSERT_FALSE(progress.empty());
  const auto size = static_cast<int32_t>(fs::file_size(Sets("SET.001")));
  EXPECT_EQ(progress.back().done, size);
  EXPECT_EQ(progress.back().total, size);
  const auto messages = host_.MainMessages();
  // Order matters here: the commands are enabled again (wparam 1) before the end of the run is
  // announced.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].message, UM_ENABLECOMMANDS);
  EXPECT_EQ(messages[0].wparam, 1u);
  EXPECT_EQ(messages[1].message, UM_INSPECTEND);
}

TEST_F(ViewTestTest, TestComputesEveryCheckCodeAndNamesOnlyTheDamagedFile) {
  SaveSetBytes set = SmallSet();
  WriteSet(set);
  // A mismatch is reported and counted in viewRun_.mismatches but does not stop the run, hence 1
  // and the normal closing line.
  EXPECT_EQ(TestWorker(&viewRun_), 1);
  // The method-1 entry carries a check code that does not fit its data.
  const Lines expected = {
      A("セーブセットのテストを開始します"),
      "[C:\\DATA]",
      "C:\\DATA\\A.TXT" + A("をテスト中..."),
      "C:\\DATA\\A.TXT" + A(" → OK"),
      "C:\\DATA\\EMPTY" + A("をテスト中..."),
      "C:\\DATA\\EMPTY" + A(" → OK"),
      "C:\\DATA\\HALF.BIN" + A("をテスト中..."),
      "C:\\DATA\\HALF.BIN" + A(" → ファイル情報が異常です。チェックコードが一致しませんでした"),
      A("処理は正常に終了しました"),
  };
  EXPECT_EQ(host_.InfoLines(), expected);
  EXPECT_EQ(viewRun_.mismatches, 1u);
  EXPECT_EQ(ReadBuffered, 0);
}

TEST_F(ViewTestTest, AFlippedDataByteFailsThatFileOnlyAcrossVolumes) {
  SaveSetBytes set;
  std::string big(300000, 'x');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  set.Header().Dir("C:\\D").Stored("C:\\D\\ONE", big).Stored("C:\\D\\TWO", big).Stored("C:\\D\\THREE", "xyz").End();
  // Flips one bit inside the data of TWO (123,456 is below its 300,000 bytes). The check code was
  // already written by Stored, so it no longer fits.
  set.bytes[set.dataAt[1] + 123456] ^= 0x01;
  // Cuts inside the first file's data, inside the second block head, and
  // inside the last check code.
  const size_t secondHead = set.dataAt[0] + big.size() + 2;
  // The three lengths add up to the stream's size less 5, so the last five bytes are left for a
  // fourth volume.
  WriteSet(set, {100000, secondHead + 2 - 100000, set.bytes.size() - 5 - secondHead - 2});
  EXPECT_EQ(TestWorker(&viewRun_), 1);
  Lines results;
  // Keeps the result lines and drops those that announce a file, which have no arrow.
  for (const auto& line : host_.InfoLines())
    if (line.find(A("→")) != std::string::npos) results.push_back(line);
  const Lines expected = {
      "C:\\D\\ONE" + A(" → OK"),
      "C:\\D\\TWO" + A(" → ファイル情報が異常です。チェックコードが一致しませんでした"),
      "C:\\D\\THREE" + A(" → OK"),
  };
  EXPECT_EQ(results, expected);
  std::vector<uint32_t> volumes;
  for (const auto& m : host_.MediaCalls()) volumes.push_back(m.volumeNumber);
  // Volume 1 is asked for like the others, and no volume twice.
  EXPECT_EQ(volumes, (std::vector<uint32_t>{1, 2, 3, 4}));
}

// One damaged stream with the label that names it in a failure trace.
struct Damage {
  const char* what;
  std::vector<uint8_t> stream;
  int box;  // message number shown, 0 for none
};

std::vector<Damage> Damages() {
  std::vector<Damage> out;
  SaveSetBytes header;
  // The rest of this set is well formed, so the header byte alone must cause the refusal.
  header.Header(0x03).Dir("C:\\D").End();
  out.push_back({"header second byte", header.bytes, 41});
  SaveSetBytes shortHeader;
  // Two 16-bit values make four bytes, half of the 8-byte header.
  shortHeader.Put16(0x0200);
  shortHeader.Put16(1);
  out.push_back({"volume shorter than the header", shortHeader.bytes, 41});
  SaveSetBytes badId;
  badId.Header().Dir("C:\\D").Head(0x1234, 5).End();
  out.push_back({"bad block id", badId.bytes, 42});
  SaveSetBytes longName;
  longName.Header().Head(0x1000, 300);
  // More bytes follow than the 300 announced, so the length itself is refused and not a lack of
  // data.
  longName.bytes.resize(longName.bytes.size() + 400, 'a');
  out.push_back({"file name of 300 bytes", longName.bytes, 42});
  SaveSetBytes emptyName;
  emptyName.Header().Head(0x2000, 0).End();
  out.push_back({"directory name of 0 bytes", emptyName.bytes, 42});
  SaveSetBytes unterminated;
  unterminated.Header().Head(0x2000, 3);
  // The three letters use up the announced length, so no zero byte lies within the name.
  unterminated.bytes.insert(unterminated.bytes.end(), {'C', ':', 'X'});
  unterminated.End();
  out.push_back({"name without its zero byte", unterminated.bytes, 42});
  SaveSetBytes truncated;
  truncated.Header().Dir("C:\\D").Stored("C:\\D\\F", std::string(5000, 'q')).End();
  // The 3000 bytes cut off take the end block, the check code and part of the 5000 data bytes.
  truncated.bytes.resize(truncated.bytes.size() - 3000);
  out.push_back({"volume cut inside the data, no volume 2", truncated.bytes, 0});
  SaveSetBytes noEnd;
  noEnd.Header().Dir("C:\\D");
  // Running out of stream is not reported as damage: no box is expected, just the stopped line.
  out.push_back({"no end block", noEnd.bytes, 0});
  return out;
}

TEST_F(ViewTestTest, DamagedSaveSetsEndWithTheirMessageAndTheStoppedLine) {
  for (const Damage& d : Damages()) {
    for (bool test : {false, true}) {
      SCOPED_TRACE(std::string(d.what) + (test ? " (test)" : " (view)"));
      // All runs share host_, so without this the boxes and lines of the run before would be
      // counted again.
      host_.ClearRecords();
      WriteSet(d.stream);
      EXPECT_EQ(test ? TestWorker(&viewRun_) : ViewWorker(&viewRun_), 2);
      const Lines lines = host_.InfoLines();
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), A("ユーザー要求またはエラーなどの理由で処理は中止されました"));
      const auto boxes = host_.Boxes();
      if (d.box == 0) {
        EXPECT_TRUE(boxes.empty());
      } else {
        ASSERT_EQ(boxes.size(), 1u);
        if (d.box == 41) { EXPECT_EQ(boxes[0].text, msg(41)); }
        // Message 42 holds a position and a block id that differ by case, so its beginning is
        // compared; 41 has no such parts and is compared whole.
        if (d.box == 42) { EXPECT_EQ(boxes[0].text.rfind(A("ファイル位置("), 0), 0u); }
        EXPECT_EQ(boxes[0].style, MB_ICONHAND);
        EXPECT_EQ(boxes[0].title, "Tallybox for Win32");
      }
    }
  }
}

TEST_F(ViewTestTest, BadBlockIdNamesThePositionBehindTheHeadInTheView) {
  SaveSetBytes set;
  set.Header().Dir("C:\\D").Head(0x0BAD, 1).End();
  WriteSet(set);
  EXPECT_EQ(ViewWorker(&viewRun_), 2);
  char expected[256];
  // Position 21 is the 8-byte header, the directory's 4-byte head, its 5-byte name (C:\D and the
  // zero byte) and the 4-byte bad head.
  std::snprintf(expected, sizeof expected, msg(42), 8L + 4 + 5 + 4, 0x0BADu);
  EXPECT_EQ(host_.BoxTexts(), std::vector<std::string>{expected});
  // Compares the formatted text with a literal too, since a wrong msg(42) would otherwise appear
  // on both sides and pass.
  EXPECT_EQ(expected, A("ファイル位置(21)で無効なブロックID(0BAD)を検出しました。セーブセットファイルが異常です"));
}

TEST_F(ViewTestTest, MissingSecondVolumeStopsAtItsMediaRequest) {
  SaveSetBytes set;
  set.Header().Dir("C:\\D").Stored("C:\\D\\F", std::string(3000, 'q')).End();
  // The first volume gets 1000 bytes, which end inside the 3000 bytes of data; the rest goes to
  // SET.002, removed next.
  WriteSet(set, {1000});
  fs::remove(Sets("SET.002"));
  // Must come before the worker starts, because the request for the volume is made within that
  // call.
  host_.PressCancel();
  EXPECT_EQ(ViewWorker(&viewRun_), 2);
  const auto media = host_.MediaCalls();
  ASSERT_FALSE(media.empty());
  EXPECT_EQ(media.back().volumeNumber, 2u);
  EXPECT_EQ(host_.InfoLines().back(), A("ユーザー要求またはエラーなどの理由で処理は中止されました"));
}

// One combination of worker and answer to the stop question, with the return value it must lead
// to.
struct StopCase {
  bool test;
  int answer;
  int result;
};

TEST_F(ViewTestTest, StopQuestionsYesStopsNoGoesOnWithTheSameFile) {
  for (const StopCase c : {StopCase{true, IDYES, 2}, StopCase{true, IDNO, 1},
                           StopCase{false, IDYES, 2}, StopCase{false, IDNO, 1}}) {
    SCOPED_TRACE(std::string(c.test ? "test " : "view ") + (c.answer == IDYES ? "yes" : "no"));
    // A host for each case keeps queued answers, abort triggers and records from reaching the next
    // one.
    TestHost host;
    SaveSetBytes set;
    set.Header().Dir("C:\\D").Stored("C:\\D\\BIG", std::string(200000, 'b')).Stored("C:\\D\\S", "s").End();
    WriteSet(set);
    // The flag outlives a run, so one left raised by an earlier case would stop this one too
    // early.
    VtAbortRequest = 0;
    host.QueueBoxAnswer(c.answer);
    // The test raises the flag at the progress call for byte 32,768 of BIG;
    // the view at its first progress call, so the question follows the
    // first block.
    host.RaiseAbortAt(StatDialog::kVt, c.test ? 3 : 1, TestHost::Call::kStatProgress);
    EXPECT_EQ(c.test ? TestWorker(&viewRun_) : ViewWorker(&viewRun_), c.result);
    // The two workers ask with different boxes, 2049 for the test and 2050 for the view, and must
    // ask once.
    EXPECT_EQ(host.CountBoxes(c.test ? 2049 : 2050), 1);
    const Lines lines = host.InfoLines();
    if (c.answer == IDNO) {
      // Going on has to lower the flag, or the same request would still stand, and has to enable
      // the cancel button again.
      EXPECT_EQ(VtAbortRequest.load(), 0);
      bool enabled = false;
      for (auto [which, flag] : host.EnableCancelCalls()) enabled |= which == StatDialog::kVt && flag == 1;
      EXPECT_TRUE(enabled);
      if (c.test) { EXPECT_EQ(lines[3], "C:\\D\\BIG" + A(" → OK")); }
      EXPECT_EQ(lines.back(), A("処理は正常に終了しました"));
    } else {
      EXPECT_EQ(lines.back(), A("ユーザー要求またはエラーなどの理由で処理は中止されました"));
      if (c.test) { EXPECT_EQ(lines.size(), 4u); }  // start, dir, testing BIG, stopped
    }
  }
}

TEST_F(ViewTestTest, OneEmptyDirectoryGivesStartDirectoryAndEndLines) {
  SaveSetBytes set;
  set.Header().Dir("C:\\EMPTY").End();
  WriteSet(set);
  EXPECT_EQ(ViewWorker(&viewRun_), 1);
  EXPECT_EQ(host_.InfoLines(), (Lines{A("セーブセットの閲覧を開始します"), "[C:\\EMPTY]",
                                     A("処理は正常に終了しました")}));
  // The second run reads the same volume; clearing keeps the view's three lines out of the
  // comparison.
  host_.ClearRecords();
  EXPECT_EQ(TestWorker(&viewRun_), 1);
  EXPECT_EQ(host_.InfoLines(), (Lines{A("セーブセットのテストを開始します"), "[C:\\EMPTY]",
                                     A("処理は正常に終了しました")}));
}

}  // namespace
}  // namespace reader_test
