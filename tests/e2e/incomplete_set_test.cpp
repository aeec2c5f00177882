// tlbx on save sets that are not whole: a missing middle volume, a set
// stopped before its end block, and an index list against a set that has
// changed since it was made. Each ends with its line and exit status.
#include <chrono>

#include "tests/e2e/tlbx_fixture.h"
#include "tests/support/save_set_bytes.h"

namespace e2e {
namespace {

using support::SaveSetBytes;

const char* kStopped = "ユーザー要求またはエラーなどの理由で処理は中止されました";

class IncompleteSetTest : public TlbxTest {
 protected:
  // The stream as C:\set\S.001, S.002, ... cut after the given sizes.
  void WriteVolumes(const std::string& stream, const std::vector<size_t>& cuts) {
    size_t at = 0;
    int k = 1;
    std::vector<size_t> all = cuts;
    all.push_back(stream.size());
    for (size_t cut : all) {
      const size_t n = std::min(cut, stream.size() - at);
      char name[32];
      std::snprintf(name, sizeof name, "set/S.%03d", k++);
      WriteAll(C(name), stream.substr(at, n));
      at += n;
    }
  }
  // A at 17, B at 370 (its FileInfo at 381), C at 723, the end at 779.
  static std::string ThreeFiles(bool withEnd) {
    SaveSetBytes set;
    set.Header().Dir("C:\\D");
    set.Stored("C:\\D\\A", std::string(300, 'a')).Stored("C:\\D\\B", std::string(300, 'b'));
    set.Stored("C:\\D\\C", "ccc");
    if (withEnd) set.End();
    return set.String();
  }
  std::vector<std::vector<std::string>> Readers() {
    return {{"view", C("set/S").string()},
            {"test", C("set/S").string()},
            {"restore", C("set/S").string(), C("dest").string()},
            {"index", "create", C("set/S").string(), C("s.idx").string()}};
  }
};

// Volume 1 ends inside B's FileInfo, volume 2 is missing and volume 3
// begins with C's block head: nothing after the gap is read.
TEST_F(IncompleteSetTest, AMissingMiddleVolumeFailsEveryReader) {
  WriteVolumes(ThreeFiles(true), {400, 323});
  fs::remove(C("set/S.002"));
  for (const auto& args : Readers()) {
    RunResult r = Run(args);
    EXPECT_EQ(r.status, 1) << args[0] << r.out << r.err;
    EXPECT_EQ(r.Count("ボリュームファイル C:\\set\\S.002 が見つからないか開けないため、処理を中止しました"), 1)
        << args[0] << r.out;
    EXPECT_EQ(r.Count("C:\\D\\C"), 0) << args[0] << r.out;
    if (args[0] != "index") { EXPECT_EQ(r.Lines().back(), kStopped) << args[0]; }
  }
  EXPECT_FALSE(fs::exists(C("dest/D/C")));
  EXPECT_FALSE(fs::exists(C("s.idx")));
}

// The set ends with C's block at the end of its last volume: every entry
// is handled and the run fails with the line that says the end is missing.
TEST_F(IncompleteSetTest, ASetStoppedBeforeItsEndBlockIsReadWholeAndFails) {
  WriteVolumes(ThreeFiles(false), {400});
  const std::string endLine =
      "C:\\set\\S.002 の後に続くボリュームがなく、セーブセットの終了ブロックがありません。"
      "バックアップが途中で中断された可能性があります";
  for (const auto& args : Readers()) {
    RunResult r = Run(args);
    EXPECT_EQ(r.status, 1) << args[0] << r.out << r.err;
    EXPECT_EQ(r.Count(endLine), 1) << args[0] << r.out;
    EXPECT_EQ(r.Count("ボリュームファイル"), 0) << args[0] << r.out;
  }
  EXPECT_EQ(ReadAll(C("dest/D/C")), "ccc");
  EXPECT_EQ(Run({"test", C("set/S").string()}).Count("C:\\D\\C → OK"), 1);

  WriteAll(C("src/new.txt"), "new");
  const std::string volume = ReadAll(C("set/S.002"));
  RunResult append = Run({"backup", C("set/S").string(), C("src").string(), "--append"});
  EXPECT_EQ(append.status, 1);
  EXPECT_NE(append.err.find("C:\\set\\S には終了ブロックがありません。途中で中断されたセーブセットには追加できません"),
            std::string::npos)
      << append.err;
  EXPECT_EQ(ReadAll(C("set/S.002")), volume);
  EXPECT_FALSE(fs::exists(C("set/S.003")));
}

TEST_F(IncompleteSetTest, AnIndexRestoreChecksWhatStandsAtEachEntry) {
  WriteAll(C("src/a.txt"), TextBytes(5000, 1));
  WriteAll(C("src/b.txt"), TextBytes(5000, 2));
  ASSERT_EQ(Run({"backup", C("set/S").string(), C("src").string(), "--no-compress"}).status, 0);
  ASSERT_EQ(Run({"index", "create", C("set/S").string(), C("s.idx").string()}).status, 0);
  const std::string original = ReadAll(C("set/S.001"));
  const size_t aData = 8 + (4 + strlen("C:\\src") + 1) + (4 + strlen("C:\\src\\a.txt") + 1) + 40;
  const std::vector<std::string> restore = {"restore", C("set/S").string(), C("dest").string(),
                                            "--index", C("s.idx").string(), "--select", "*"};

  // A damaged data byte: restored, with the mismatch line (exit 3).
  std::string damaged = original;
  damaged[aData + 10] ^= 0x01;
  WriteAll(C("set/S.001"), damaged);
  RunResult r = Run(restore);
  EXPECT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_EQ(r.Count("C:\\src\\a.txt → ファイル情報が異常です。チェックコードが一致しませんでした"), 1) << r.out;
  EXPECT_EQ(r.Count("C:\\src\\b.txt"), 1);

  // The set written again after a.txt changed (same size, later time):
  // a.txt is refused, b.txt restored (exit 4).
  fs::remove_all(C("dest"));
  const auto written = fs::last_write_time(C("src/a.txt"));
  WriteAll(C("src/a.txt"), TextBytes(5000, 3));
  fs::last_write_time(C("src/a.txt"), written + std::chrono::seconds(10));
  ASSERT_EQ(Run({"backup", C("set/S").string(), C("src").string(), "--no-compress"}).status, 0);
  r = Run(restore);
  EXPECT_EQ(r.status, 4) << r.out << r.err;
  EXPECT_EQ(r.Count("C:\\src\\a.txt はインデックスリストの記録とセーブセットの内容が一致しないためリストアされません"), 1)
      << r.out;
  EXPECT_FALSE(fs::exists(C("dest/src/a.txt")));
  EXPECT_EQ(r.Lines().back(), "処理は正常に終了しました");
}

}  // namespace
}  // namespace e2e
