// A backup whose selection holds no file (a mistyped mask, a date range
// with nothing in it) stores the directories alone: it says so in a line
// of its own and ends with status 4, from tlbx backup and from a
// procedure run alike. A selection with a file in it has no such line,
// nor has a differential backup whose files are all unchanged.
#include "tests/e2e/tlbx_fixture.h"

namespace e2e {
namespace {

const char kNoFileMatched[] = "選択条件に一致するファイルはありません。ディレクトリだけが保存されます";

TEST_F(TlbxTest, ABackupThatTakesNoFileSaysSoAndEndsWithFour) {
  WriteAll(C("src/a.txt"), "a");
  WriteAll(C("src/sub/b.txt"), "b");
  struct Case {
    std::vector<std::string> options;
    bool noFile;
  };
  const Case cases[] = {
      {{"--mask", "*.txtt"}, true},
      {{"--from", "2099/1/1"}, true},
      {{"--mask", "*.txt"}, false},
      {{"--mask", "b.*"}, false},  // a file in a subdirectory is enough
      // Nothing changed since the last backup: done, all of it.
      {{"--differential", "--mask", "*.txt"}, false},
      {{"--differential", "--mask", "*.txtt"}, true},
  };
  int k = 0;
  // The full backup clears the archive bits: the differentials after it
  // find every file unchanged.
  ASSERT_EQ(Run({"backup", C("set/FULL").string(), C("src").string(), "--differential"}).status, 0);
  for (const Case& c : cases) {
    std::vector<std::string> words = {"backup", C("set/S" + std::to_string(k++)).string(), C("src").string()};
    words.insert(words.end(), c.options.begin(), c.options.end());
    const RunResult r = Run(words);
    const std::string label = c.options[0] + " " + c.options.back();
    EXPECT_EQ(r.status, c.noFile ? 4 : 0) << label << "\n" << r.out;
    EXPECT_EQ(r.Count(kNoFileMatched), c.noFile ? 1 : 0) << label << "\n" << r.out;
  }
}

TEST_F(TlbxTest, AProcedureRecipeThatTakesNoFileSaysSoAndEndsWithFour) {
  WriteAll(C("src/a.txt"), "a");
  const std::string prc = C("P.PRC").string();
  ASSERT_EQ(Run({"procedure", "create", prc}).status, 0);
  ASSERT_EQ(Run({"procedure", "add", prc, "typo", C("set/T").string(), C("src").string(), "--mask", "*.txtt"})
                .status,
            0);
  ASSERT_EQ(Run({"procedure", "add", prc, "good", C("set/G").string(), C("src").string()}).status, 0);
  const RunResult run = Run({"run", prc});
  EXPECT_EQ(run.status, 4) << run.out;
  EXPECT_EQ(run.Count(kNoFileMatched), 1) << run.out;
  EXPECT_EQ(run.Count("設定項目 'good' が終了しました"), 1) << "the next recipe still runs\n" << run.out;
}

}  // namespace
}  // namespace e2e
