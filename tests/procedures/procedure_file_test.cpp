#include "procedures/procedure_file.h"

#include "procedures/procedure_commands.h"
#include "procedures/recipe.h"
#include "tests/backup/backup_fixture.h"
#include "tests/support/test_host.h"

namespace backup_test {
namespace {

class ProcedureFileTest : public BackupTest {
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
  static Recipe Make(const char* title, uint32_t flags, const char* saveSet, uint16_t preset) {
    Recipe r = EmptyRecipe();
    std::strcpy(r.title, title);
    ApplyBackupJobDefaults(r.job);
    r.job.flags |= flags;
    std::strcpy(r.job.saveSetName, saveSet);
    std::strcpy(r.job.sourcePath, "C:\\DATA\\");
    std::strcpy(r.job.fileMask, "*.TXT");
    r.job.startPreset = preset;
    r.job.endYear = 1996;
    r.job.endMonth = 5;
    r.job.endDay = 3;
    return r;
  }
  void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> t;
    for (const Recipe& r : RecipeList) t.push_back(r.title);
    return t;
  }
};

TEST_F(ProcedureFileTest, SaveAndLoadRoundTrip) {
  AppendRecipe(Make("Daily", BJ_DIFFERENTIAL, "D:\\DAY", 1));
  AppendRecipe(Make(Ansi("週次バックアップ").c_str(), BJ_APPEND | BJ_NO_WAIT_FIRST_MEDIUM, "D:\\WEEK", 0));
  AppendRecipe(Make("Monthly", BJ_DATE_RANGE | BJ_SPEED_PRIORITY, "D:\\MONTH", 7));
  QuitAfterProcedure = 1;
  const std::vector<Recipe> saved(RecipeList.begin(), RecipeList.end());

  ASSERT_EQ(SaveProcedure("D:\\P.PRC"), 0);
  const std::vector<uint8_t> file = ReadHostFile(root_ / "out" / "P.PRC");
  ASSERT_EQ(file.size(), 4u + 3 * 944);
  EXPECT_EQ(Le32(file, 0), 1u);
  for (size_t i = 0; i < 3; ++i) {
    const size_t at = 4 + 944 * i;
    EXPECT_EQ(Le32(file, at), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[at + 4]), saved[i].title);
    uint8_t job[kBackupJobSize];
    BackupJobToBytes(saved[i].job, job);
    EXPECT_EQ(std::memcmp(&file[at + 132], job, kBackupJobSize), 0);
  }
  // Nothing of the temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "out"), fs::directory_iterator()), 1);

  FreeRecipes();
  QuitAfterProcedure = 0;
  ASSERT_EQ(LoadProcedure("D:\\P.PRC"), 0);
  EXPECT_EQ(QuitAfterProcedure, 1u);
  ASSERT_EQ(RecipeList.size(), 3u);
  size_t i = 0;
  for (const Recipe& r : RecipeList) {
    EXPECT_EQ(std::memcmp(r.title, saved[i].title, kRecipeTitleSize), 0);
    EXPECT_EQ(std::memcmp(&r.job, &saved[i].job, sizeof(BackupJob)), 0);
    ++i;
  }
}

TEST_F(ProcedureFileTest, DamagedFilesLeaveTheLoadedProcedure) {
  struct Case {
    const char* label;
    size_t size;  // bytes of a file cut from a valid two-recipe file
    int result;
  } cases[] = {
      {"one byte", 1, kProcedureDamaged},
      {"three bytes", 3, kProcedureDamaged},
      {"a record and 100 bytes", 4 + 944 + 100, kProcedureDamaged},
      {"one byte short of two records", 4 + 2 * 944 - 1, kProcedureDamaged},
  };
  AppendRecipe(Make("A", 0, "D:\\A", 0));
  AppendRecipe(Make("B", 0, "D:\\B", 0));
  ASSERT_EQ(SaveProcedure("D:\\FULL.PRC"), 0);
  const std::vector<uint8_t> full = ReadHostFile(root_ / "out" / "FULL.PRC");
  FreeRecipes();
  AppendRecipe(Make("OLD", 0, "D:\\OLD", 0));
  QuitAfterProcedure = 1;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteBytes(root_ / "out" / "CUT.PRC", std::vector<uint8_t>(full.begin(), full.begin() + c.size));
    EXPECT_EQ(LoadProcedure("D:\\CUT.PRC"), c.result);
    EXPECT_EQ(Titles(), std::vector<std::string>{"OLD"});
    EXPECT_EQ(QuitAfterProcedure, 1u);
  }
  EXPECT_EQ(LoadProcedure("D:\\NONE.PRC"), kProcedureCannotOpen);
  EXPECT_EQ(Titles(), std::vector<std::string>{"OLD"});
}

TEST_F(ProcedureFileTest, EmptyFileAndFlagOnlyFile) {
  AppendRecipe(Make("OLD", 0, "D:\\OLD", 0));
  QuitAfterProcedure = 1;
  WriteBytes(root_ / "out" / "EMPTY.PRC", {});
  ASSERT_EQ(LoadProcedure("D:\\EMPTY.PRC"), 0);
  EXPECT_TRUE(RecipeList.empty());
  EXPECT_EQ(QuitAfterProcedure, 1u);

  WriteBytes(root_ / "out" / "FLAG.PRC", {0, 0, 0, 0});
  ASSERT_EQ(LoadProcedure("D:\\FLAG.PRC"), 0);
  EXPECT_TRUE(RecipeList.empty());
  EXPECT_EQ(QuitAfterProcedure, 0u);
}

TEST_F(ProcedureFileTest, SaveIntoAMissingFolderFails) {
  AppendRecipe(Make("A", 0, "D:\\A", 0));
  EXPECT_NE(SaveProcedure("D:\\NOFOLDER\\P.PRC"), 0);
  EXPECT_TRUE(fs::is_empty(root_ / "out"));
}

TEST_F(ProcedureFileTest, FindIgnoresCaseDeleteDoesNot) {
  AppendRecipe(Make("Daily", 0, "D:\\ONE", 0));
  AppendRecipe(Make("DAILY", 0, "D:\\TWO", 0));
  Recipe* found = FindRecipe("DAILY");
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->job.saveSetName, "D:\\ONE");
  EXPECT_EQ(FindRecipe("weekly"), nullptr);
  DeleteRecipe("DAILY");
  EXPECT_EQ(Titles(), std::vector<std::string>{"Daily"});
  DeleteRecipe("daily");
  EXPECT_EQ(Titles(), std::vector<std::string>{"Daily"});
}

TEST_F(ProcedureFileTest, RecipeTitles) {
  const std::string kanji = Ansi("漢");  // two bytes
  struct Case {
    const char* label;
    std::string text;
    int result;
    std::string stored;
  } cases[] = {
      {"78 bytes stay whole", std::string(78, 'T'), 1, std::string(78, 'T')},
      {"longer texts are cut to 78 bytes", std::string(90, 'U'), 1, std::string(78, 'U')},
      {"a double-byte character is never split", std::string(77, 'V') + kanji, 1,
       std::string(77, 'V')},
      {"empty text is refused", "", 2, "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestHost host;
    Recipe r = EmptyRecipe();
    std::strcpy(r.title, "before");
    EXPECT_EQ(StoreRecipeTitle(nullptr, r, c.text.c_str()), c.result);
    EXPECT_EQ(std::string(r.title), c.stored);
    for (size_t i = c.stored.size(); i < kRecipeTitleSize; ++i) ASSERT_EQ(r.title[i], 0);
    EXPECT_EQ(host.CountBoxes(2084), c.result == 2 ? 1 : 0);
    if (c.result == 2) EXPECT_EQ(host.Boxes()[0].style, MB_ICONEXCLAMATION);
  }
}

TEST_F(ProcedureFileTest, CommandMessages) {
  TestHost host;
  EXPECT_EQ(ProcedureSavable(nullptr), 0);
  ASSERT_EQ(host.BoxTexts(), std::vector<std::string>{Ansi("プロシジャは作成されていません")});
  EXPECT_EQ(host.Boxes()[0].style, MB_ICONHAND);

  AppendRecipe(Make("A", 0, "D:\\A", 0));
  EXPECT_EQ(ProcedureSavable(nullptr), 1);
  EXPECT_EQ(SaveProcedureCommand(nullptr, "D:\\A.PRC"), 0);
  EXPECT_EQ(LoadProcedureCommand(nullptr, "D:\\MISSING.PRC"), kProcedureCannotOpen);
  const std::vector<TestHost::Box> boxes = host.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1].text, Ansi("処理は正常に終了しました"));
  EXPECT_EQ(boxes[1].style, MB_ICONINFORMATION);
  EXPECT_EQ(boxes[2].text, Ansi("プロシジャファイルの読み込みに失敗しました"));
  EXPECT_EQ(boxes[2].style, MB_ICONHAND);
}

}  // namespace
}  // namespace backup_test
