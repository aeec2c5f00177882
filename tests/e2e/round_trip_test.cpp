// Backup, test, view and restore through tlbx, compared byte for byte.
#include <sys/stat.h>

#include "tests/e2e/tlbx_fixture.h"

namespace e2e {
namespace {

// Backs up a tree of awkward files and checks that test, view and restore agree with the source.
// RoundTrip takes its backup options as a test parameter, so one body covers the default, --speed
// and --no-compress. Its steps depend on their order, since the later commands read the set the
// backup wrote. A separate test reads the ratios that view prints.
struct MethodCase {
  const char* name;
  std::vector<std::string> options;
  // googletest finds this function by argument lookup and prints the case by its name.
  friend void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.name; }
};

class RoundTrip : public TlbxTest, public ::testing::WithParamInterface<MethodCase> {};

void MakeTree(const fs::path& src) {
  WriteAll(src / "empty.dat", "");
  WriteAll(src / "three.txt", "abc");
  // The explicit length keeps the leading zero byte, which would otherwise end the string at once.
  WriteAll(src / "four.bin", std::string("\x00\xff\x10\x80", 4));
  WriteAll(src / "text.txt", TextBytes(300000, 1));
  WriteAll(src / "random.bin", RandomBytes(200000, 2));
  WriteAll(src / ".dotfile", "dot files are backed up");
  WriteAll(src / "sub" / "deeper" / "leaf.txt", TextBytes(5000, 3));
  WriteAll(src / "\xe8\xb3\x87\xe6\x96\x99" / "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt",
           TextBytes(1000, 4));  // 資料/日本語.txt
  WriteAll(src / ".hiddendir" / "never.txt", "a directory whose name begins with a dot");
  fs::create_directories(src / "emptydir");
}

TEST_P(RoundTrip, RestoresTheTreeByteForByteWithTimesAndReadOnly) {
  fs::path src = C("src");
  MakeTree(src);
  // A fixed last-write time and a read-only file.
  struct timespec times[2] = {{1600000000, 0}, {1600000000, 123456700}};
  // The second element is the last-write time. Its 123456700 ns is a whole number of 100 ns steps,
  // and the restored file must match it exactly.
  ASSERT_EQ(utimensat(AT_FDCWD, (src / "three.txt").c_str(), times, 0), 0);
  ASSERT_EQ(chmod((src / "four.bin").c_str(), 0444), 0);

  std::vector<std::string> args = {"backup", C("set/MONDAY").string(), src.string()};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  RunResult backup = Run(args);
  ASSERT_EQ(backup.status, 0) << backup.out << backup.err;
  EXPECT_EQ(backup.Lines().front(), "バックアップを開始します");
  EXPECT_EQ(backup.Lines().back(), "処理は正常に終了しました");
  EXPECT_EQ(backup.Count("never.txt"), 0);

  RunResult test = Run({"test", C("set/MONDAY.001").string()});
  EXPECT_EQ(test.status, 0) << test.out << test.err;
  // MakeTree writes nine files; never.txt is left out with its dot directory, which leaves eight.
  EXPECT_EQ(test.Count(" → OK"), 8);

  RunResult view = Run({"view", C("set/MONDAY").string()});
  EXPECT_EQ(view.status, 0) << view.out << view.err;
  EXPECT_EQ(view.Count("[C:\\src\\emptydir]"), 1);

  // The expected tree includes emptydir, which holds no file, so all directories are asked for.
  RunResult restore =
      Run({"restore", C("set/MONDAY").string(), C("dest").string(), "--all-directories"});
  ASSERT_EQ(restore.status, 0) << restore.out << restore.err;

  auto expected = TreeContents(src);
  // The directory and its file are separate entries, so both must go.
  expected.erase(".hiddendir");
  expected.erase(".hiddendir/never.txt");
  ExpectSameTree(TreeContents(C("dest/src")), expected);

  struct stat st;
  ASSERT_EQ(stat(C("dest/src/three.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456700);
  ASSERT_EQ(stat(C("dest/src/four.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0200, 0u) << "read-only must come back";
  ASSERT_EQ(stat(C("dest/src/text.txt").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 0200, 0u);
}

// The names become part of the test names, where googletest does not accept the dashes of the
// options.
INSTANTIATE_TEST_SUITE_P(Methods, RoundTrip,
                         ::testing::Values(MethodCase{"lzss", {}}, MethodCase{"dict", {"--speed"}},
                                           MethodCase{"stored", {"--no-compress"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TlbxTest, CompressedMethodsShrinkTextAndStoreRandomData) {
  WriteAll(C("src/text.txt"), TextBytes(200000, 7));
  WriteAll(C("src/random.bin"), RandomBytes(100000, 8));
  for (const char* option : {"--no-speed", "--speed"}) {
    // The option is part of the set name, so the second run does not meet the set of the first.
    RunResult b = Run({"backup", C(std::string("set/M") + option).string(), C("src").string(), option});
    ASSERT_EQ(b.status, 0) << b.out << b.err;
    RunResult v = Run({"view", C(std::string("set/M") + option).string()});
    ASSERT_EQ(v.status, 0);
    // The line after each name holds size, data size and ratio.
    auto lines = v.Lines();
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      // The ratio starts at column 31. Six characters leave out the percent sign of "100.00%",
      // which the next check includes by taking seven.
      if (lines[i] == "C:\\src\\text.txt") { EXPECT_LT(std::stod(lines[i + 1].substr(31, 6)), 60.0) << option; }
      if (lines[i] == "C:\\src\\random.bin") { EXPECT_EQ(lines[i + 1].substr(31, 7), "100.00%") << option; }
    }
  }
}

}  // namespace
}  // namespace e2e
