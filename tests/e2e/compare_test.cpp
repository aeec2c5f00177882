// tlbx compare: a save set against the tree a restore of it gives. Each
// kind of difference gets its line and status 3, a matching tree status
// 0, a set that cannot be read to its end status 1; nothing is written,
// no link followed, and the lines are the same on one thread and many.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <functional>

#include "tests/e2e/tlbx_fixture.h"
#include "tests/support/save_set_bytes.h"

namespace e2e {
namespace {

// Every test starts with the set S, made from src, and with out, restored from that set, so a
// difference found later comes from what the test itself changed.
class CompareTest : public TlbxTest {
 protected:
  void SetUp() override {
    TlbxTest::SetUp();
    WriteAll(C("src/a.txt"), TextBytes(70000, 1));
    WriteAll(C("src/b.bin"), RandomBytes(5000, 2));
    WriteAll(C("src/sub/c.txt"), TextBytes(300, 3));
    WriteAll(C("src/sub/empty"), "");
    // File i has 1000 + 37 * i bytes, so f7 has 1259, the size that the case of the shortened file
    // expects in its line.
    for (int i = 0; i < 40; ++i) WriteAll(C("src/many/f" + std::to_string(i)), TextBytes(1000 + i * 37, i));
    ASSERT_EQ(Run({"backup", C("set/S").string(), C("src").string(), "--speed"}).status, 0);
    ASSERT_EQ(Run({"restore", C("set/S").string(), C("out").string()}).status, 0);
  }
  // Compares S with out; further options go after the two paths.
  RunResult Compare(std::vector<std::string> more = {}) {
    std::vector<std::string> words = {"compare", C("set/S").string(), C("out").string()};
    words.insert(words.end(), more.begin(), more.end());
    return Run(words);
  }
  // The restore puts the folder src itself below out, hence out/src/. The result is also the path
  // as compare prints it.
  std::string Out(const std::string& rel) { return C("out/src/" + rel).string(); }
};

TEST_F(CompareTest, AMatchingTreeIsEqualAndSoIsTheSourceItself) {
  const RunResult r = Compare({"--extra"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The summary alone: equal files get no line of their own.
  EXPECT_EQ(r.Lines().size(), 1u) << r.out;
  // 44 is the 40 files in many plus a.txt, b.bin, sub/c.txt and sub/empty. The empty file counts
  // like the others.
  EXPECT_NE(r.out.find("44 files compared: 44 equal, 0 differing, 0 missing, 0 not in the save set"),
            std::string::npos)
      << r.out;
  // The source tree, as it was backed up, is what a restore into C: gives.
  const RunResult source = Run({"compare", C("set/S").string(), C("").string()});
  EXPECT_EQ(source.status, 0) << source.out;
}

TEST_F(CompareTest, EachDifferenceIsNamedAndGivesThree) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string file;
    std::string line;  // after "PATH: "
    // Checked against the output as lines + 1, the one more being the summary.
    size_t lines = 1;  // lines naming files (sub/ holds two)
  };
  // Copies access and write time to the nanosecond, so that no trace of a rewrite is left in the
  // times.
  const auto sameTimes = [](const std::string& from, const std::string& to) {
    struct stat st;
    ASSERT_EQ(stat(from.c_str(), &st), 0);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, to.c_str(), times, 0), 0);
  };
  // Each change is made on a fresh restore and should give just the differences named. The
  // shortened file has two, since truncate also sets the last-write time.
  const Case cases[] = {
      {"one byte changed, size and time kept",
       [&] {
         std::string bytes = ReadAll(Out("a.txt"));
         // Flips one bit of a byte inside the 70000, so the size stays and only reading the
         // content can tell.
         bytes[60000] ^= 0x20;
         const std::string keep = C("keep").string();
         // An empty file that holds the old times while a.txt is rewritten, because the write
         // would lose them.
         WriteAll(keep, "");
         sameTimes(Out("a.txt"), keep);
         WriteAll(Out("a.txt"), bytes);
         sameTimes(keep, Out("a.txt"));
       },
       "a.txt", "differs: content"},
      {"time alone",
       [this] {
         // The same moment, 1000000000 s after 1970, for access and write; the content is
         // untouched.
         struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
         ASSERT_EQ(utimensat(AT_FDCWD, Out("sub/c.txt").c_str(), times, 0), 0);
       },
       "sub/c.txt", "differs: last-write time"},
      {"read-only alone", [this] { ASSERT_EQ(chmod(Out("b.bin").c_str(), 0444), 0); }, "b.bin",
       "differs: attributes (read-only, hidden, system)"},
      {"shorter", [this] { ASSERT_EQ(truncate(Out("many/f7").c_str(), 10), 0); }, "many/f7",
       "differs: size (10 bytes on disk, 1259 in the save set), last-write time"},
      {"missing", [this] { fs::remove(Out("sub/empty")); }, "sub/empty", "missing on disk"},
      {"a link in the file's place, to the very same bytes",
       [this] {
         // The file moves out of the compared tree and a link to it takes its place. Following the
         // link would find equal bytes, so the expected line shows that it was not followed.
         fs::rename(Out("many/f3"), C("f3-elsewhere"));
         fs::create_symlink(C("f3-elsewhere"), Out("many/f3"));
       },
       "many/f3", "no regular file stands there, or a link is on the way (not followed)"},
      {"a link on the way",
       [this] {
         // Here the folder is the link, and both files below it, c.txt and empty, are reported:
         // two lines.
         fs::rename(Out("sub"), C("sub-elsewhere"));
         fs::create_directory_symlink(C("sub-elsewhere"), Out("sub"));
       },
       "sub/c.txt", "no regular file stands there, or a link is on the way (not followed)", 2},
  };
  for (const Case& c : cases) {
    fs::remove_all(C("out"));
    // Removing out takes away the links but not what they point to, so the moved folder and file
    // are removed by themselves.
    fs::remove_all(C("sub-elsewhere"));
    fs::remove(C("f3-elsewhere"));
    ASSERT_EQ(Run({"restore", C("set/S").string(), C("out").string()}).status, 0);
    // The tree must be equal before the change, or the status 3 below would prove nothing about
    // it.
    ASSERT_EQ(Compare().status, 0) << c.what;
    c.change();
    const RunResult r = Compare();
    EXPECT_EQ(r.status, 3) << c.what << "\n" << r.out;
    EXPECT_EQ(r.Count(Out(c.file) + ": " + c.line), 1) << c.what << "\n" << r.out;
    // The summary and that line; nothing else is named.
    EXPECT_EQ(r.Lines().size(), c.lines + 1) << c.what << "\n" << r.out;
  }
}

TEST_F(CompareTest, FilesTheSetLacksAreNamedWithExtraOnly) {
  WriteAll(Out("sub/new.txt"), "new");
  // The link points to a file that the set holds, yet it is an entry of its own and counts as
  // extra: with new.txt that makes 2.
  fs::create_symlink("a.txt", Out("link"));
  RunResult plain = Compare();
  EXPECT_EQ(plain.status, 0) << plain.out;
  RunResult extra = Compare({"--extra"});
  EXPECT_EQ(extra.status, 3) << extra.out;
  EXPECT_EQ(extra.Count(Out("sub/new.txt") + ": on disk, not in the save set"), 1) << extra.out;
  EXPECT_EQ(extra.Count(Out("link") + ": on disk, not in the save set"), 1) << extra.out;
  EXPECT_EQ(extra.Count(", 2 not in the save set"), 1) << extra.out;
}

TEST_F(CompareTest, ACheckCodeThatFailsGivesThreeAndABrokenSetOne) {
  support::SaveSetBytes set;
  support::FileEntry good{"C:\\D\\good.txt", {'o', 'k'}, 2};
  support::FileEntry bad{"C:\\D\\bad.txt", {'x', 'y'}, 2};
  // Replaces the entry's check code with one that does not fit its bytes. The bytes themselves
  // match the file on disk.
  bad.checkCode = 0x1234;
  set.Header().Dir("C:\\D").File(good).File(bad).End();
  WriteAll(C("set/CODE.001"), set.String());
  WriteAll(C("tree/D/good.txt"), "ok");
  WriteAll(C("tree/D/bad.txt"), "xy");
  // The times have to match the set's, or a last-write time difference would show up beside the
  // check code.
  for (const char* name : {"good.txt", "bad.txt"}) {
    struct timeval tv[2];
    // ReferenceTime() is 1614834367 s after 1970, whole seconds.
    tv[0] = tv[1] = {1614834367, 0};
    ASSERT_EQ(utimes(C(std::string("tree/D/") + name).c_str(), tv), 0);
  }
  RunResult code = Run({"compare", C("set/CODE").string(), C("tree").string()});
  EXPECT_EQ(code.status, 3) << code.out << code.err;
  EXPECT_EQ(code.Count(C("tree/D/bad.txt").string() + ": the check code does not match"), 1) << code.out;
  // The bad file still counts as equal, since its bytes on disk are those in the set. The mismatch
  // is counted apart and is what makes the status 3.
  EXPECT_EQ(code.Count("2 files compared: 2 equal, 0 differing, 0 missing, 1 check-code mismatches"), 1)
      << code.out;

  const std::string volume = ReadAll(C("set/S.001"));
  // Half of a good volume: the set breaks off before its end, which gives 1 and not 3 although out
  // matches the whole set.
  WriteAll(C("set/CUT.001"), volume.substr(0, volume.size() / 2));
  RunResult cut = Run({"compare", C("set/CUT").string(), C("out").string()});
  EXPECT_EQ(cut.status, 1) << cut.out << cut.err;
}

TEST_F(CompareTest, NothingIsWrittenAndThreadsChangeNothing) {
  // One missing and one changed file, so that both runs have differences to print.
  fs::remove(Out("many/f9"));
  WriteAll(Out("many/f10"), "changed");
  // Taken after the changes above, so that only what compare does could alter it.
  std::map<std::string, fs::file_time_type> before;
  for (auto& e : fs::recursive_directory_iterator(C("out"))) before[e.path().string()] = e.last_write_time();
  const auto tree = TreeContents(C("out"));
  const RunResult one = Compare({"--threads", "1", "--extra"});
  const RunResult many = Compare({"--threads", "8", "--extra"});
  EXPECT_EQ(one.status, 3);
  // The whole output is compared, so the order of the lines may not depend on the number of
  // threads either.
  EXPECT_EQ(one.out, many.out);
  ExpectSameTree(TreeContents(C("out")), tree);
  // A path that was not there before gets a default time from the map and so fails too, unless its
  // own time happens to equal that.
  for (auto& e : fs::recursive_directory_iterator(C("out")))
    EXPECT_EQ(before[e.path().string()], e.last_write_time()) << e.path();
}

}  // namespace
}  // namespace e2e
