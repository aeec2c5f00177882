// tlbx on crafted and damaged save sets: mismatches, truncation, bad block
// ids and names that would leave the restore path.
#include "tests/e2e/tlbx_fixture.h"
#include "tests/support/save_set_bytes.h"

namespace e2e {
namespace {

using support::SaveSetBytes;

TEST_F(TlbxTest, AFlippedDataByteGivesTheMismatchLineForThatFileOnly) {
  WriteAll(C("src/a.txt"), TextBytes(50000, 1));
  WriteAll(C("src/b.txt"), TextBytes(50000, 2));
  ASSERT_EQ(Run({"backup", C("set/S").string(), C("src").string()}).status, 0);
  std::string volume = ReadAll(C("set/S.001"));
  // The data of a.txt begins behind header, directory block and a.txt's head.
  size_t dataStart = 8 + (4 + strlen("C:\\src") + 1) + (4 + strlen("C:\\src\\a.txt") + 1) + 40;
  volume[dataStart + 100] ^= 0x01;
  WriteAll(C("set/S.001"), volume);

  RunResult test = Run({"test", C("set/S").string()});
  EXPECT_EQ(test.status, 3) << test.out << test.err;
  EXPECT_EQ(test.Count("C:\\src\\a.txt → ファイル情報が異常です。チェックコードが一致しませんでした"), 1);
  EXPECT_EQ(test.Count("C:\\src\\b.txt → OK"), 1);
  EXPECT_EQ(test.Lines().back(), "処理は正常に終了しました");

  RunResult restore = Run({"restore", C("set/S").string(), C("dest").string()});
  EXPECT_EQ(restore.status, 3) << restore.out << restore.err;
  EXPECT_EQ(restore.Count("ファイル情報が異常です"), 1);
  EXPECT_EQ(ReadAll(C("dest/src/b.txt")), TextBytes(50000, 2));
}

TEST_F(TlbxTest, ATruncatedVolumeEndsTheTestAsStopped) {
  WriteAll(C("src/a.bin"), RandomBytes(40000, 3));
  ASSERT_EQ(Run({"backup", C("set/S").string(), C("src").string(), "--no-compress"}).status, 0);
  std::string volume = ReadAll(C("set/S.001"));
  WriteAll(C("set/S.001"), volume.substr(0, volume.size() - 1000));
  for (const char* verb : {"test", "view"}) {
    RunResult r = Run({verb, C("set/S").string()});
    EXPECT_EQ(r.status, 1) << verb << r.out << r.err;
    EXPECT_EQ(r.Lines().back(), "ユーザー要求またはエラーなどの理由で処理は中止されました") << verb;
  }
}

TEST_F(TlbxTest, ABadBlockIdIsReportedWithItsPosition) {
  SaveSetBytes set;
  set.Header().Dir("C:\\D").Raw(std::string("\x34\x12\x00\x00", 4)).End();
  WriteAll(C("set/BAD.001"), set.String());
  // The view reads directly: the position is just behind the bad block
  // head (8 + 9 + 4). The test reads through the input buffer, so the
  // volume file's own position has run ahead to its end (25).
  for (auto [verb, position] : {std::pair{"view", "21"}, std::pair{"test", "25"}}) {
    RunResult r = Run({verb, C("set/BAD").string()});
    EXPECT_EQ(r.status, 1) << verb;
    EXPECT_NE(r.err.find(std::string("ファイル位置(") + position + ")で無効なブロックID(1234)を検出しました"),
              std::string::npos)
        << verb << r.err;
  }
}

TEST_F(TlbxTest, AHeaderOfAnotherVersionIsRefused) {
  WriteAll(C("set/OLD.001"), std::string("\x00\x01\x01\x00\x00\x00\x00\x00\xff\xff\x00\x00", 12));
  RunResult r = Run({"view", C("set/OLD").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("セーブセットのバージョンが違うか、ヘッダブロックが壊れています"), std::string::npos);
}

TEST_F(TlbxTest, StoredNamesThatLeaveTheRestorePathAreRefused) {
  SaveSetBytes set;
  set.Header()
      .Dir("C:\\D")
      .Stored("C:\\D\\ok.txt", "fine")
      .Stored("C:\\D\\..\\..\\escape.txt", "must not be written")
      .Stored("C:\\..\\up.txt", "must not be written")
      .End();
  WriteAll(C("set/EVIL.001"), set.String());
  fs::create_directories(C("dest"));
  RunResult r = Run({"restore", C("set/EVIL").string(), C("dest").string()});
  EXPECT_EQ(ReadAll(C("dest/D/ok.txt")), "fine") << r.out << r.err;
  EXPECT_FALSE(fs::exists(C("escape.txt")));
  EXPECT_FALSE(fs::exists(Root() / "escape.txt"));
  EXPECT_FALSE(fs::exists(C("up.txt")));
  EXPECT_FALSE(fs::exists(C("dest/up.txt")));
  EXPECT_EQ(r.Count("C:\\D\\..\\..\\escape.txt は名前に '..' を含むためリストアされません"), 1) << r.out;
  EXPECT_EQ(r.Count("C:\\..\\up.txt は名前に '..' を含むためリストアされません"), 1) << r.out;
  EXPECT_EQ(r.Lines().back(), "処理は正常に終了しました");
}

TEST_F(TlbxTest, RandomBytesNeverCrashAnyReader) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::string junk = RandomBytes(seed * 97, seed);
    if (seed % 2) junk.replace(0, 2, std::string("\x00\x02", 2));
    WriteAll(C("set/J.001"), junk);
    for (const char* verb : {"view", "test"}) {
      RunResult r = Run({verb, C("set/J").string()});
      EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 3) << verb << " seed " << seed << " " << r.status;
    }
    RunResult r = Run({"restore", C("set/J").string(), C("junkdest").string()});
    EXPECT_LT(r.status, 4) << "seed " << seed;
  }
  // Nothing was written outside the restore path.
  for (auto& e : fs::directory_iterator(C())) {
    std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "set" || name == "junkdest") << name;
  }
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// A file block whose name lacks its terminating zero is a damaged save set:
// every reading run reports the block with its own id and stops.
TEST_F(TlbxTest, AFileNameWithoutItsZeroByteIsADamagedBlock) {
  SaveSetBytes set;
  set.Header().Head(0x1000, 6).Raw("C:\\D\\X");  // six bytes, no NUL
  set.Raw(std::string(40, '\0')).End();
  std::string bytes = set.String();
  WriteAll(C("set/NN.001"), bytes);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"view", C("set/NN").string()}, {"test", C("set/NN").string()},
        {"restore", C("set/NN").string(), C("dest").string()},
        {"index", "create", C("set/NN").string(), C("nn.idx").string()}}) {
    RunResult r = Run(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find("で無効なブロックID(1000)を検出しました"), std::string::npos) << args[0] << r.err;
  }
  EXPECT_FALSE(fs::exists(C("nn.idx")));
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// A directory block whose name is empty or lacks its terminating zero is a
// damaged save set for every reader, the append scan included: each exits
// with 1 after message 2042 for the directory block, no index file is
// written and nothing is appended.
TEST_F(TlbxTest, EveryReaderRefusesADamagedDirectoryName) {
  struct Damage {
    const char* what;
    std::string block;
  } damages[] = {
      {"length 0", std::string("\x00\x20\x00\x00", 4)},
      {"no NUL", std::string("\x00\x20\x04\x00", 4) + "C:\\D"},
  };
  WriteAll(C("src/a.txt"), "appended?");
  for (const Damage& d : damages) {
    SaveSetBytes set;
    set.Header().Raw(d.block).Stored("C:\\D\\F", "data").End();
    WriteAll(C("set/DD.001"), set.String());
    const std::string volume = ReadAll(C("set/DD.001"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"view", C("set/DD").string()}, {"test", C("set/DD").string()},
          {"restore", C("set/DD").string(), C("dest").string()},
          {"index", "create", C("set/DD").string(), C("dd.idx").string()},
          {"backup", C("set/DD").string(), C("src").string(), "--append"}}) {
      RunResult r = Run(args);
      EXPECT_EQ(r.status, 1) << args[0] << " " << d.what << r.out << r.err;
      EXPECT_NE(r.err.find("で無効なブロックID(2000)を検出しました"), std::string::npos)
          << args[0] << " " << d.what << r.err;
    }
    EXPECT_FALSE(fs::exists(C("dd.idx"))) << d.what;
    EXPECT_EQ(ReadAll(C("set/DD.001")), volume) << d.what;
    EXPECT_FALSE(fs::exists(C("dest/D/F"))) << d.what;
  }
}

}  // namespace
}  // namespace e2e
