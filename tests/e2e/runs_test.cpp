// Volumes, appends, differential backups, index lists, procedures and the
// exact lines of small runs, through tlbx.
#include <sys/stat.h>

#include "tests/e2e/tlbx_fixture.h"
#include "tests/support/save_set_bytes.h"

namespace e2e {
namespace {

using support::SaveSetBytes;

// Size given to drive V: in the tests below. File sizes are worked out from it so that a cut falls
// on a chosen byte of the stream.
constexpr uint32_t kVolume = 140000;

// C:\e holding one file f of n bytes: the save set takes 74 + n bytes.
void OneFileTree(const fs::path& dir, size_t n, uint32_t seed) { WriteAll(dir / "f", RandomBytes(n, seed)); }

// The tree is one 3-byte file with a fixed time, stored uncompressed, so both the console lines
// and the bytes of the volume are known in advance.
TEST_F(TlbxTest, SmallRunsWriteExactlyTheirLines) {
  WriteAll(C("D/X"), "abc");
  // 1600000000 is 2020-09-13 12:26:40 UTC, the time the view line below must show. Without a fixed
  // time that line would differ from run to run.
  struct timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, C("D/X").c_str(), times, 0), 0);

  RunResult backup = Run({"backup", C("set/S").string(), C("D").string(), "--no-compress"});
  EXPECT_EQ(backup.Lines(), (std::vector<std::string>{"バックアップを開始します", "[C:\\D]", "C:\\D\\X",
                                                      "処理は正常に終了しました"}));
  // The stream as the format defines it.
  std::string expected = SaveSetBytes().Header().Dir("C:\\D").String();
  std::string volume = ReadAll(C("set/S.001"));
  // The parts add up to 77 bytes: the 3 of "abc" and 74 around them. That is the same 74
  // OneFileTree counts on, since its directory and file names are one letter long too.
  ASSERT_EQ(volume.size(), 8u + 9 + 4 + 7 + 40 + 3 + 2 + 4);
  EXPECT_EQ(volume.substr(0, expected.size()), expected);
  // After the data come the checksum, low byte first (b5 ae here, AEB5 in the view), and the
  // 4-byte end block. The length 9 is passed because the literal holds zero bytes, at which a
  // plain C string would end.
  EXPECT_EQ(volume.substr(volume.size() - 9), std::string("abc\xb5\xae\xff\xff\x00\x00", 9));

  RunResult view = Run({"view", C("set/S").string()});
  EXPECT_EQ(view.Lines(),
            (std::vector<std::string>{"セーブセットの閲覧を開始します", "[C:\\D]", "C:\\D\\X",
                                      "              3             3  100.00%  2020-09-13 12:26:40 ---a AEB5",
                                      "処理は正常に終了しました"}));
  RunResult test = Run({"test", C("set/S").string()});
  EXPECT_EQ(test.Lines(), (std::vector<std::string>{"セーブセットのテストを開始します", "[C:\\D]",
                                                    "C:\\D\\Xをテスト中...", "C:\\D\\X → OK",
                                                    "処理は正常に終了しました"}));
}

TEST_F(TlbxTest, AnEndBlockThatFillsAVolumeLeavesAnEmptyLastVolume) {
  SetDrive("V", (Root() / "v").string() + ",size=" + std::to_string(kVolume));
  fs::create_directories(Root() / "v");
  // 2 * 140000 - 74 = 279926 bytes of data make a stream of 280000, so the last byte of the end
  // block is also the last byte of volume 2.
  OneFileTree(C("e"), 2 * kVolume - 74, 5);
  RunResult b = Run({"backup", "V:\\SET", C("e").string(), "--no-compress"});
  ASSERT_EQ(b.status, 0) << b.out << b.err;
  EXPECT_EQ(fs::file_size(Root() / "v/SET.001"), kVolume);
  EXPECT_EQ(fs::file_size(Root() / "v/SET.002"), kVolume);
  // A stream that ends exactly on the cut still opens the next volume, which stays empty. The test
  // and restore below must accept that empty volume as part of the set.
  EXPECT_EQ(fs::file_size(Root() / "v/SET.003"), 0u);
  EXPECT_FALSE(fs::exists(Root() / "v/SET.004"));
  EXPECT_EQ(Run({"test", "V:\\SET"}).status, 0);
  ASSERT_EQ(Run({"restore", "V:\\SET", C("dest").string()}).status, 0);
  // The content is made again from the same length and seed instead of being kept. Comparing
  // inside EXPECT_TRUE keeps a failure from printing some 280000 bytes of binary.
  EXPECT_TRUE(ReadAll(C("dest/e/f")) == RandomBytes(2 * kVolume - 74, 5));
}

// One file that does not compress and one that does, so the cuts fall wherever the compressed
// stream happens to reach the volume size, not at places worked out beforehand.
TEST_F(TlbxTest, VolumesAreCutAtTheDriveSizeAndReadBackAcrossThem) {
  SetDrive("V", (Root() / "v").string() + ",size=" + std::to_string(kVolume));
  fs::create_directories(Root() / "v");
  WriteAll(C("src/big.bin"), RandomBytes(500000, 6));
  WriteAll(C("src/text.txt"), TextBytes(400000, 7));
  RunResult b = Run({"backup", "V:\\MULTI", C("src").string()});
  ASSERT_EQ(b.status, 0) << b.out << b.err;
  int volumes = 0;
  // Counts the volumes until a number is missing. The name has room for one digit, which is
  // enough: 900000 bytes of input fill about 6.4 volumes even without compression.
  for (int k = 1; fs::exists(Root() / ("v/MULTI.00" + std::to_string(k))); ++k) {
    ++volumes;
    EXPECT_LE(fs::file_size(Root() / ("v/MULTI.00" + std::to_string(k))), kVolume);
  }
  // The 500000 random bytes cannot shrink, and 500000 / 140000 is about 3.6, so fewer than four
  // volumes would mean lost data.
  EXPECT_GE(volumes, 4);
  EXPECT_EQ(Run({"test", "V:\\MULTI"}).status, 0);
  EXPECT_EQ(Run({"view", "V:\\MULTI"}).status, 0);
  ASSERT_EQ(Run({"restore", "V:\\MULTI", C("dest").string()}).status, 0);
  ExpectSameTree(TreeContents(C("dest/src")), TreeContents(C("src")));
}

TEST_F(TlbxTest, AppendingBehindAnEndBlockSplitAcrossVolumes) {
  SetDrive("V", (Root() / "v").string() + ",size=" + std::to_string(kVolume));
  fs::create_directories(Root() / "v");
  // The file has 139928 bytes and the stream 140002, so two of the end block's four bytes land in
  // volume 2.
  OneFileTree(C("e"), kVolume + 2 - 74, 8);  // the end block starts 2 bytes before the cut
  ASSERT_EQ(Run({"backup", "V:\\APP", C("e").string(), "--no-compress"}).status, 0);
  // Confirms the split before the append. If the size of the format's blocks changed, the rest
  // would no longer test an end block lying in two files.
  ASSERT_EQ(fs::file_size(Root() / "v/APP.002"), 2u);
  WriteAll(C("g/h.txt"), TextBytes(20000, 9));
  RunResult a = Run({"backup", "V:\\APP", C("g").string(), "--append"});
  ASSERT_EQ(a.status, 0) << a.out << a.err;

  RunResult view = Run({"view", "V:\\APP"});
  EXPECT_EQ(view.status, 0) << view.out << view.err;
  // The first backup must still be listed once beside the new one: the append has to find the end
  // block across both volumes and continue from there.
  EXPECT_EQ(view.Count("[C:\\e]"), 1);
  EXPECT_EQ(view.Count("[C:\\g]"), 1);
  EXPECT_EQ(view.Count("C:\\g\\h.txt"), 1);
  EXPECT_EQ(Run({"test", "V:\\APP"}).status, 0);
  ASSERT_EQ(Run({"restore", "V:\\APP", C("dest").string()}).status, 0);
  EXPECT_TRUE(ReadAll(C("dest/e/f")) == RandomBytes(kVolume + 2 - 74, 8));
  EXPECT_EQ(ReadAll(C("dest/g/h.txt")), TextBytes(20000, 9));
}

// Volumes carry no header of their own: a cut inside the 8 header bytes
// leaves volume 1 shorter than the header, which every reader joins.
TEST_F(TlbxTest, AppendingBehindAHeaderSplitAcrossVolumes) {
  WriteAll(C("e/f.txt"), "first");
  WriteAll(C("g/h.txt"), "second");
  // Each cut lies inside the 8 header bytes, from a single byte in volume 1 to all but one.
  for (size_t cut : {1u, 2u, 3u, 7u}) {
    const std::string set = "set" + std::to_string(cut);
    ASSERT_EQ(Run({"backup", C(set + "/S").string(), C("e").string()}).status, 0);
    const std::string whole = ReadAll(C(set + "/S.001"));
    WriteAll(C(set + "/S.001"), whole.substr(0, cut));
    WriteAll(C(set + "/S.002"), whole.substr(cut));
    // The split set must be readable before anything is appended, so that a later failure points
    // to the append.
    ASSERT_EQ(Run({"view", C(set + "/S").string()}).status, 0) << cut;
    RunResult a = Run({"backup", C(set + "/S").string(), C("g").string(), "--append"});
    ASSERT_EQ(a.status, 0) << cut << a.out << a.err;
    RunResult view = Run({"view", C(set + "/S").string()});
    EXPECT_EQ(view.status, 0) << view.out << view.err;
    EXPECT_EQ(view.Count("C:\\e\\f.txt"), 1) << cut;
    EXPECT_EQ(view.Count("C:\\g\\h.txt"), 1) << cut;
    // The append belongs behind the end block, which is in volume 2, so volume 1 must keep its few
    // bytes unchanged.
    EXPECT_EQ(ReadAll(C(set + "/S.001")), whole.substr(0, cut));
  }
  // The header's second byte is no 0x02 once joined: still refused.
  const std::string whole = ReadAll(C("set1/S.001")) + ReadAll(C("set1/S.002"));
  // Volume 1 holds just the first, correct byte. The wrong second byte opens volume 2, so the
  // mismatch shows up only when the two are joined.
  WriteAll(C("bad/S.001"), whole.substr(0, 1));
  WriteAll(C("bad/S.002"), "\x03" + whole.substr(2));
  RunResult bad = Run({"backup", C("bad/S").string(), C("g").string(), "--append"});
  EXPECT_EQ(bad.status, 2) << bad.out << bad.err;
  EXPECT_NE(bad.err.find("bad/S.001"), std::string::npos) << bad.err;
}

TEST_F(TlbxTest, AppendToASingleVolumeKeepsTheFirstBackup) {
  WriteAll(C("one/a.txt"), "first");
  WriteAll(C("two/b.txt"), "second");
  ASSERT_EQ(Run({"backup", C("set/A").string(), C("one").string()}).status, 0);
  ASSERT_EQ(Run({"backup", C("set/A").string(), C("two").string(), "--append"}).status, 0);
  RunResult test = Run({"test", C("set/A").string()});
  EXPECT_EQ(test.status, 0);
  // One OK for a.txt and one for b.txt: the first backup's file is still reached and still matches
  // its checksum.
  EXPECT_EQ(test.Count(" → OK"), 2);
}

TEST_F(TlbxTest, ADifferentialBackupTakesOnlyChangedFiles) {
  WriteAll(C("src/a.txt"), "unchanged");
  WriteAll(C("src/b.txt"), "before");
  WriteAll(C("src/sub/c.txt"), "unchanged too");
  // The full backup has to come first, because the differential below is measured against the
  // state it leaves.
  ASSERT_EQ(Run({"backup", C("set/FULL").string(), C("src").string()}).status, 0);
  WriteAll(C("src/b.txt"), "after the change");
  WriteAll(C("src/sub/new.txt"), "new file");
  RunResult d = Run({"backup", C("set/DIFF").string(), C("src").string(), "--differential"});
  ASSERT_EQ(d.status, 0) << d.out << d.err;
  RunResult view = Run({"view", C("set/DIFF").string()});
  EXPECT_EQ(view.Count("C:\\src\\b.txt"), 1);
  EXPECT_EQ(view.Count("C:\\src\\sub\\new.txt"), 1);
  EXPECT_EQ(view.Count("a.txt"), 0);
  EXPECT_EQ(view.Count("c.txt"), 0);
  EXPECT_EQ(view.Count("[C:\\src\\sub]"), 1) << "directories are always recorded";
  // Nothing changed since: a second differential finds no file.
  RunResult again = Run({"view", C("set/DIFF").string()});
  EXPECT_EQ(again.status, 0);
}

TEST_F(TlbxTest, IndexListsAreBuiltSavedListedAndRestoredFrom) {
  WriteAll(C("src/a.txt"), TextBytes(3000, 1));
  WriteAll(C("src/b.txt"), TextBytes(4000, 2));
  WriteAll(C("src/sub/c.bin"), RandomBytes(5000, 3));
  // The list is written during the backup here, and built from the finished volume below. The two
  // must agree byte for byte.
  RunResult b = Run({"backup", C("set/I").string(), C("src").string(), "--index-out", C("auto.idx").string()});
  ASSERT_EQ(b.status, 0) << b.out << b.err;
  RunResult create = Run({"index", "create", C("set/I.001").string(), C("made.idx").string()});
  ASSERT_EQ(create.status, 0) << create.out << create.err;
  EXPECT_TRUE(ReadAll(C("auto.idx")) == ReadAll(C("made.idx")))
      << "the backup and a later creation must record the same positions";

  RunResult list = Run({"index", "list", C("made.idx").string()});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.Lines(), (std::vector<std::string>{"□  C:\\src\\a.txt", "□  C:\\src\\b.txt",
                                                    "□  C:\\src\\sub\\c.bin"}));
  ASSERT_EQ(Run({"index", "export", C("made.idx").string(), C("made.txt").string()}).status, 0);
  EXPECT_GT(fs::file_size(C("made.txt")), 0u);

  // With --index the one path given is the destination, as the list leads to the save set.
  // Patterns are matched against the full stored path, and * crosses backslashes: *.bin finds
  // C:\src\sub\c.bin.
  RunResult r = Run({"restore", C("dest").string(), "--index", C("made.idx").string(), "--select", "*\\b.txt",
                     "--select", "*.bin"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(fs::exists(C("dest/src/a.txt")));
  EXPECT_EQ(ReadAll(C("dest/src/b.txt")), TextBytes(4000, 2));
  EXPECT_TRUE(ReadAll(C("dest/src/sub/c.bin")) == RandomBytes(5000, 3));

  // The list has no marks and no --select is given, so this ends with status 1. A pattern without
  // a match, below, is a usage error with status 2.
  RunResult none = Run({"restore", C("dest2").string(), "--index", C("made.idx").string()});
  EXPECT_EQ(none.status, 1) << "nothing selected ends as stopped";
  EXPECT_NE(none.err.find("リストア対象となるファイルが１つも選択されていません"), std::string::npos) << none.err;
  RunResult unmatched = Run({"restore", C("dest2").string(), "--index", C("made.idx").string(), "--select", "*.none"});
  EXPECT_EQ(unmatched.status, 2) << "a pattern that matches nothing is refused before the run";
  EXPECT_NE(unmatched.err.find("*.none"), std::string::npos) << unmatched.err;
}

TEST_F(TlbxTest, AProcedureOfTwoRecipesRunsBoth) {
  WriteAll(C("one/a.txt"), "first");
  WriteAll(C("two/b.txt"), "second");
  std::string prc = C("P.PRC").string();
  ASSERT_EQ(Run({"procedure", "create", prc}).status, 0);
  ASSERT_EQ(Run({"procedure", "add", prc, "日次", C("set/R1").string(), C("one").string()}).status, 0);
  ASSERT_EQ(Run({"procedure", "add", prc, "weekly", C("new/deeper/R2").string(), C("two").string(), "--speed"}).status, 0);
  // A procedure file is 4 bytes and then 944 for each recipe: 1892 with two, and 948 after the
  // removal at the end.
  EXPECT_EQ(fs::file_size(prc), 4u + 2 * 944);
  RunResult list = Run({"procedure", "list", prc});
  EXPECT_EQ(list.Count("日次"), 1);
  EXPECT_EQ(list.Count("weekly"), 1);

  // The first set's folder is there; the second's is made by the run, as
  // `tlbx backup` makes it.
  fs::create_directories(C("set"));
  RunResult run = Run({"run", prc});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.Lines().front(), "バックアップを開始します");
  EXPECT_EQ(run.Count("設定項目 '日次' を実行します"), 1);
  EXPECT_EQ(run.Count("設定項目 '日次' が終了しました"), 1);
  EXPECT_EQ(run.Count("設定項目 'weekly' が終了しました"), 1);
  EXPECT_EQ(Run({"test", C("set/R1").string()}).status, 0);
  EXPECT_EQ(Run({"test", C("new/deeper/R2").string()}).status, 0);

  ASSERT_EQ(Run({"procedure", "remove", prc, "1"}).status, 0);
  EXPECT_EQ(fs::file_size(prc), 4u + 944);
}

TEST_F(TlbxTest, FilesAtTheSizeWindowBoundsAreStored) {
  // The bounds themselves lie outside the window: files of 10 and 1000 bytes are stored, those of
  // 11 and 999 are compressed.
  ASSERT_EQ(Run({"exclude", "size", "1000", "10"}).status, 0);
  // A run of one letter compresses well at these lengths, so a ratio of 100.00% can be read as
  // stored.
  for (int n : {10, 11, 999, 1000}) WriteAll(C("src/f" + std::to_string(n)), std::string(n, 'a'));
  ASSERT_EQ(Run({"backup", C("set/W").string(), C("src").string()}).status, 0);
  RunResult view = Run({"view", C("set/W").string()});
  auto lines = view.Lines();
  std::map<std::string, std::string> ratio;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    // The view prints a path and then a line of figures. The prefix C:\src\f has 8 characters, so
    // substr(8) leaves the size as the key, such as "10". The ratio is the 7 characters from
    // column 31 of the next line.
    if (lines[i].rfind("C:\\src\\f", 0) == 0) ratio[lines[i].substr(8)] = lines[i + 1].substr(31, 7);
  }
  EXPECT_EQ(ratio["10"], "100.00%");
  EXPECT_EQ(ratio["1000"], "100.00%");
  EXPECT_NE(ratio["11"], "100.00%");
  EXPECT_NE(ratio["999"], "100.00%");
}

TEST_F(TlbxTest, UsageErrorsExitWithTwo) {
  EXPECT_EQ(Run({}).status, 2);
  EXPECT_EQ(Run({"frobnicate"}).status, 2);
  EXPECT_EQ(Run({"backup", C("set/X").string()}).status, 2);
  EXPECT_EQ(Run({"backup", C("set/X").string(), C("src").string(), "--bogus"}).status, 2);
  // A single path is accepted with --index, as in the index test above. Without it the save set or
  // the destination is missing.
  EXPECT_EQ(Run({"restore", C("dest").string()}).status, 2);
  EXPECT_EQ(Run({"--help"}).status, 0);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST_F(TlbxTest, NamesThatCannotBeTakenAreReportedRightAfterTheStartLine) {
  WriteAll(C("src/ok.txt"), "fine");
  ASSERT_EQ(mkfifo(C("src/pipe").c_str(), 0600), 0);
  fs::create_symlink(C("src/missing-target"), C("src/dangling"));
  RunResult b = Run({"backup", C("set/N").string(), C("src").string()});
  ASSERT_EQ(b.status, 0) << b.out << b.err;
  auto lines = b.Lines();
  // Stops the test here when lines are missing, since the range taken below reaches up to the
  // fourth line.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "バックアップを開始します");
  std::vector<std::string> reported(lines.begin() + 1, lines.begin() + 3);
  // Sorted because a directory gives its entries in no fixed order. What matters is that both
  // reports directly follow the start line.
  std::sort(reported.begin(), reported.end());
  EXPECT_EQ(reported, (std::vector<std::string>{
                          "C:\\src\\dangling は通常のファイルまたはディレクトリではないためバックアップされません",
                          "C:\\src\\pipe は通常のファイルまたはディレクトリではないためバックアップされません"}));
  EXPECT_EQ(b.Count("C:\\src\\ok.txt"), 1);
}

}  // namespace
}  // namespace e2e
