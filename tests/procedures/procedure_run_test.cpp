/*
 * Runs whole procedures against a simulated host and checks the return value, the information
 * lines, the media prompts and the volumes written. Tests queue recipes with Add, set up any
 * button press on the TestHost beforehand, and then call RunProcedure, which works through the
 * list before it returns. The result is 1 for an empty list and 2 when a recipe failed or was
 * interrupted; in each test the end message is posted last.
 */
#include "procedures/procedure_run.h"

#include <sys/stat.h>

#include "procedures/recipe.h"
#include "shell/message_ids.h"
#include "shell/message_table.h"
#include "tests/backup/backup_fixture.h"
#include "tests/support/test_host.h"

namespace backup_test {
namespace {

class ProcedureRunTest : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    FreeRecipes();
    QuitAfterProcedure = 0;
  }
  void TearDown() override {
    FreeRecipes();
    BackupTest::TearDown();
  }
  void Add(const char* title, const char* source, const char* saveSet, uint32_t flags = 0) {
    Recipe r = EmptyRecipe();
    std::strcpy(r.title, title);
    ApplyBackupJobDefaults(r.job);
    r.job.flags |= flags;
    std::strcpy(r.job.sourcePath, source);
    std::strcpy(r.job.saveSetName, saveSet);
    std::strcpy(r.job.fileMask, "*.*");
    AppendRecipe(r);
  }
  // The format is converted to ANSI before the value goes in, so value must already be in the ANSI
  // code page.
  static std::string Line(const char* utf8, const char* value) {
    char line[512];
    std::snprintf(line, sizeof line, Ansi(utf8).c_str(), value);
    return line;
  }
  static std::string Count(int n) {
    char line[512];
    std::snprintf(line, sizeof line, Ansi("処理対象ファイル数は %d 個です").c_str(), n);
    return line;
  }
  static std::string NotTaken(const char* name) {
    char line[512];
    std::snprintf(line, sizeof line, msg(kMsgNotRegularFile), name);
    return line;
  }
  // Holds only if the end message came last and was posted, not sent.
  static bool EndsWithProcedureEnd(const TestHost& host) {
    const auto messages = host.MainMessages();
    return !messages.empty() && messages.back().message == UM_PROCEDUREEND && messages.back().posted;
  }
};

const char kRunning[] = "設定項目 '%s' を実行します";
const char kFinished[] = "設定項目 '%s' が終了しました";
const char kSelecting[] = "処理対象ファイル抽出中...";

// A recipe whose source has gone is a failed recipe with a line naming
// the source, not a save set of one directory; the next recipe still runs.
TEST_F(ProcedureRunTest, TwoRecipesTheFirstWithAMissingSource) {
  Put("a.txt", Text(2000));
  // A named pipe is not a regular file: it gets its own line and is left out of the count, which
  // is 2 here just as in the next test without a pipe.
  ASSERT_EQ(mkfifo(Src("pipe").c_str(), 0600), 0);
  Add("first", "C:\\nothere\\", "D:\\ONE");
  Add("second", "C:\\", "D:\\TWO");
  TestHost host;
  host.PressContinue();  // the second recipe's medium

  // One failed recipe makes the whole result 2, even though the second one finished.
  EXPECT_EQ(RunProcedure(nullptr), 2);

  char missing[512];
  std::snprintf(missing, sizeof missing, msg(kMsgSourceMissing), "C:\\nothere\\");
  const std::vector<std::string> expected = {
      Ansi("バックアップを開始します"),
      Line(kRunning, "first"), Ansi(kSelecting), missing,
      Line(kRunning, "second"), Ansi(kSelecting), Count(2), NotTaken("C:\\pipe"), "[C:]",
      "C:\\a.txt",
      Line(kFinished, "second")};
  EXPECT_EQ(host.InfoLines(), expected);
  EXPECT_TRUE(EndsWithProcedureEnd(host));
  const auto media = host.MediaCalls();
  // The first recipe failed before it asked for a medium, so the only call belongs to the second.
  ASSERT_EQ(media.size(), 1u);
  EXPECT_TRUE(media[0].shown);

  std::vector<Block> two;
  EXPECT_EQ(VolumeCount("ONE"), 0);
  EXPECT_EQ(ParseBlocks(AllVolumes("TWO"), &two), "");
  ASSERT_EQ(two.size(), 3u);
  EXPECT_EQ(two[1].name, "C:\\a.txt");
}

TEST_F(ProcedureRunTest, AnInterruptedRecipeEndsTheRun) {
  Put("a.txt", "data");
  Add("first", "C:\\", "D:\\ONE");
  Add("second", "C:\\", "D:\\TWO");
  QuitAfterProcedure = 1;
  TestHost host;
  host.PressCancel();

  EXPECT_EQ(RunProcedure(nullptr), 2);
  const std::vector<std::string> lines = host.InfoLines();
  ASSERT_FALSE(lines.empty());
  // The count is the last line: no file line and no finished line follow the interruption.
  EXPECT_EQ(lines.back(), Count(2));
  for (const std::string& l : lines) EXPECT_NE(l, Line(kRunning, "second"));
  ASSERT_EQ(host.CountBoxes(2027), 1);
  EXPECT_EQ(host.Boxes().back().style, MB_ICONHAND);
  EXPECT_TRUE(EndsWithProcedureEnd(host));
  EXPECT_FALSE(fs::exists(VolumePath(1, "TWO")));
  // Returns 1 with QuitAfterProcedure at 1, although the run was interrupted.
  EXPECT_EQ(EndProcedureRun(), 1);
}

// With no recipes the run still returns 1, writes its opening line and posts the end message,
// without asking for a medium.
TEST_F(ProcedureRunTest, EmptyProcedureEndsAtOnce) {
  TestHost host;
  EXPECT_EQ(RunProcedure(nullptr), 1);
  EXPECT_EQ(host.InfoLines(), std::vector<std::string>{Ansi("バックアップを開始します")});
  EXPECT_TRUE(EndsWithProcedureEnd(host));
  EXPECT_TRUE(host.MediaCalls().empty());
}

}  // namespace
}  // namespace backup_test
