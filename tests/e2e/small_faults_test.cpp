// tlbx details a user meets: numbers that never follow the locale, the
// index list's marks as the restore counts them, recipes shown with their
// mask apart, and a recipe whose source has gone.
#include <regex>

#include "tests/e2e/tlbx_fixture.h"

namespace e2e {
namespace {

// The locale is built in the test's own folder, so the system need not have it installed. The test
// is skipped if localedef is absent or fails.
TEST_F(TlbxTest, NumbersStayInTheCLocaleUnderAGermanOne) {
  const fs::path locales = Root() / "locales";
  fs::create_directories(locales);
  std::vector<std::string> make = {"/usr/bin/localedef", "-i", "de_DE", "-f", "UTF-8",
                                   (locales / "de_DE.UTF-8").string()};
  if (!fs::exists(make[0]) || RunProgram(make).status != 0) GTEST_SKIP() << "cannot make a de_DE locale";
  WriteAll(C("src/a.txt"), TextBytes(5000, 1));
  // This backup and the first export run before extraEnv_ is set, which makes c.txt the reference
  // for the export under the German locale.
  ASSERT_EQ(Run({"backup", C("set/S").string(), C("src").string(), "--index-out", C("s.idx").string()}).status, 0);
  ASSERT_EQ(Run({"index", "export", C("s.idx").string(), C("c.txt").string()}).status, 0);
  extraEnv_ = {"LOCPATH=" + locales.string(), "LC_ALL=de_DE.UTF-8"};
  RunResult view = Run({"view", C("set/S").string()});
  ASSERT_EQ(view.status, 0);
  // A German decimal comma would print a ratio as "12,34%". The next check requires the form with
  // a point, so output without any ratio cannot pass.
  EXPECT_FALSE(std::regex_search(view.out, std::regex("[0-9],[0-9][0-9]%"))) << view.out;
  EXPECT_TRUE(std::regex_search(view.out, std::regex(" [0-9]+\\.[0-9][0-9]%"))) << view.out;
  ASSERT_EQ(Run({"index", "export", C("s.idx").string(), C("de.txt").string()}).status, 0);
  EXPECT_TRUE(ReadAll(C("de.txt")) == ReadAll(C("c.txt")));
}

TEST_F(TlbxTest, IndexListMarksOnlyWhatTheRestoreTakes) {
  WriteAll(C("src/a.txt"), "a");
  WriteAll(C("src/b.txt"), "b");
  ASSERT_EQ(Run({"backup", C("set/S").string(), C("src").string(), "--index-out", C("s.idx").string()}).status, 0);
  std::string index = ReadAll(C("s.idx"));
  // A header of 262 bytes and 300 for each of two entries make 862. The offsets patched below, 266
  // and 566, depend on this layout.
  ASSERT_EQ(index.size(), 262u + 2 * 300u);
  index[262 + 4] = 1;        // a.txt: selected = 1
  index[262 + 300 + 4] = 2;  // b.txt: a value the restore does not count
  WriteAll(C("s.idx"), index);
  RunResult list = Run({"index", "list", C("s.idx").string()});
  // Only the value 1 earns the star. The byte 2 in b.txt's entry must show as unselected, because
  // the restore below leaves that file out.
  EXPECT_EQ(list.Lines(), (std::vector<std::string>{"★  C:\\src\\a.txt", "□  C:\\src\\b.txt"}));
  // No --select is given, so the marks in the patched index alone decide what is restored.
  ASSERT_EQ(Run({"restore", C("dest").string(), "--index", C("s.idx").string()}).status, 0);
  EXPECT_TRUE(fs::exists(C("dest/src/a.txt")));
  EXPECT_FALSE(fs::exists(C("dest/src/b.txt")));
}

TEST_F(TlbxTest, RecipesTakeOptionsWithASpaceAndFailWhenTheirSourceHasGone) {
  WriteAll(C("one/a.txt"), "a");
  WriteAll(C("one/b.log"), "b");
  WriteAll(C("two/c.txt"), "c");
  fs::create_directories(C("set"));
  const std::string prc = C("P.PRC").string();
  ASSERT_EQ(Run({"procedure", "create", prc}).status, 0);
  RunResult add = Run({"procedure", "add", prc, "first", C("set/ONE").string(), C("one").string(), "--mask", "*.txt"});
  ASSERT_EQ(add.status, 0) << add.err;
  ASSERT_EQ(Run({"procedure", "add", prc, "second", C("set/TWO").string(), C("two").string()}).status, 0);
  RunResult list = Run({"procedure", "list", prc});
  EXPECT_NE(list.out.find("1. first: C:\\set\\ONE <- C:\\one (mask *.txt)"), std::string::npos) << list.out;

  // The source goes only after both recipes have been added, so the problem is met during the run
  // and not when the recipe is created.
  fs::remove_all(C("one"));
  RunResult run = Run({"run", prc});
  // One failed recipe makes the whole run end with 1, even though the second one writes its set.
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(run.Count("バックアップ元 C:\\one は存在しないかディレクトリではありません"), 1) << run.out;
  EXPECT_FALSE(fs::exists(C("set/ONE.001")));
  EXPECT_TRUE(fs::exists(C("set/TWO.001"))) << "the next recipe still runs";
}

}  // namespace
}  // namespace e2e
