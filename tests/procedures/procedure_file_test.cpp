/*
 * The tests save recipe lists with SaveProcedure, load them with LoadProcedure and compare the
 * bytes on the host with the expected layout: a 4-byte flag, then records of 944 bytes. Drive D:
 * stands for the folder "out" below root_, so a file is written through one name and examined
 * through the other. RecipeList and QuitAfterProcedure are globals that the tests fill directly
 * and the load replaces, so the fixture resets them around a test. The last tests work on the list
 * alone: finding, deleting and titling recipes, and the message boxes of the commands.
 */
#include "procedures/procedure_file.h"

#include "procedures/procedure_commands.h"
#include "procedures/recipe.h"
#include "shell/file_results.h"
#include "tests/backup/backup_fixture.h"
#include "tests/support/test_host.h"

namespace backup_test {
namespace {

class ProcedureFileTest : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    // The list and the flag outlive a test, so a recipe left from an earlier one would shift the
    // record counts and title lists expected here.
    FreeRecipes();
    QuitAfterProcedure = 0;
  }
  void TearDown() override {
    FreeRecipes();
    BackupTest::TearDown();
  }
  // The flags are added to those set by ApplyBackupJobDefaults, not put in their place. The texts
  // are copied without a length check, so a title must fit kRecipeTitleSize with its NUL.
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
  // A copy is needed because FreeRecipes below empties the list before the load fills it again.
  const std::vector<Recipe> saved(RecipeList.begin(), RecipeList.end());

  ASSERT_EQ(SaveProcedure("D:\\P.PRC"), 0);
  const std::vector<uint8_t> file = ReadHostFile(root_ / "out" / "P.PRC");
  // Three recipes give 4 + 2832 = 2836 bytes. Within a record the title starts at 4 and the job at
  // 4 + 128 = 132, which leaves 812 bytes for the job.
  ASSERT_EQ(file.size(), 4u + 3 * 944);
  EXPECT_EQ(Le32(file, 0), 1u);
  for (size_t i = 0; i < 3; ++i) {
    const size_t at = 4 + 944 * i;
    EXPECT_EQ(Le32(file, at), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[at + 4]), saved[i].title);
    uint8_t job[kBackupJobSize];
    // The expected image comes from the program's own conversion, so this pins where the job lies
    // in the record, not the layout inside it.
    BackupJobToBytes(saved[i].job, job);
    EXPECT_EQ(std::memcmp(&file[at + 132], job, kBackupJobSize), 0);
  }
  // Nothing of the temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "out"), fs::directory_iterator()), 1);

  FreeRecipes();
  // With the flag back at 0, the 1 expected after the load can come from nowhere but the file.
  QuitAfterProcedure = 0;
  ASSERT_EQ(LoadProcedure("D:\\P.PRC"), 0);
  EXPECT_EQ(QuitAfterProcedure, 1u);
  ASSERT_EQ(RecipeList.size(), 3u);
  size_t i = 0;
  for (const Recipe& r : RecipeList) {
    // Comparing whole arrays also covers the bytes behind each NUL, which EXPECT_STREQ would pass
    // over.
    EXPECT_EQ(std::memcmp(r.title, saved[i].title, kRecipeTitleSize), 0);
    EXPECT_EQ(std::memcmp(&r.job, &saved[i].job, sizeof(BackupJob)), 0);
    ++i;
  }
}

// A file whose text fields carry bytes after their NUL, or no NUL at all
// (a text up to the field's last byte), saves back byte for byte; the
// texts in use end at the NUL or at the field's last byte. A text changed
// in memory is written as it now is.
TEST_F(ProcedureFileTest, TextFieldsLoadAndSaveByteForByte) {
  struct Field {
    size_t at;  // within the record
    size_t size;
  };
  // The first field is the title; the others are three adjoining texts of the job, at 16, 276 and
  // 536, each 260 bytes long.
  const Field fields[] = {{4, 128}, {132 + 16, 260}, {132 + 276, 260}, {132 + 536, 260}};
  AppendRecipe(Make("Daily", BJ_DIFFERENTIAL, "D:\\DAY", 1));
  AppendRecipe(Make("Weekly", BJ_APPEND, "D:\\WEEK", 2));
  ASSERT_EQ(SaveProcedure("D:\\CLEAN.PRC"), 0);
  std::vector<uint8_t> file = ReadHostFile(root_ / "out" / "CLEAN.PRC");
  ASSERT_EQ(file.size(), 4u + 2 * 944);
  // Recipe 0: garbage after each NUL up to the last byte. Recipe 1: its
  // source path fills the field with no NUL; the others end in garbage.
  for (size_t r = 0; r < 2; ++r) {
    for (const Field& f : fields) {
      uint8_t* field = &file[4 + 944 * r + f.at];
      size_t text = std::strlen(reinterpret_cast<const char*>(field));
      // Starting at text + 1 keeps the NUL: for "Daily" the garbage runs from index 6 to 127. The
      // values lie between 0x41 and 0x72, so no second NUL arises, and r makes the two records
      // differ.
      for (size_t i = text + 1; i < f.size; ++i) field[i] = static_cast<uint8_t>(0x41 + (i * 7 + r) % 50);
    }
  }
  uint8_t* fullPath = &file[4 + 944 + 132 + 276];
  // This must follow the loop above, whose strlen relies on finding a NUL inside each field.
  std::memset(fullPath, 'P', 260);
  WriteBytes(root_ / "out" / "DIRTY.PRC", file);

  FreeRecipes();
  ASSERT_EQ(LoadProcedure("D:\\DIRTY.PRC"), 0);
  ASSERT_EQ(Titles(), (std::vector<std::string>{"Daily", "Weekly"}));
  const Recipe& daily = RecipeList.front();
  const Recipe& weekly = RecipeList.back();
  EXPECT_STREQ(daily.job.saveSetName, "D:\\DAY");
  EXPECT_STREQ(daily.job.sourcePath, "C:\\DATA\\");
  EXPECT_STREQ(daily.job.fileMask, "*.TXT");
  EXPECT_EQ(daily.job.flags & BJ_DIFFERENTIAL, BJ_DIFFERENTIAL);
  // In memory the 260th byte gives way to a NUL, so 259 characters remain of the 260 in the file.
  EXPECT_EQ(weekly.job.sourcePath, std::string(259, 'P'));
  EXPECT_EQ(weekly.title[kRecipeTitleSize - 1], '\0');
  EXPECT_EQ(weekly.job.fileMask[kMaxPath - 1], '\0');

  ASSERT_EQ(SaveProcedure("D:\\AGAIN.PRC"), 0);
  // The comparison includes that 260th 'P', which the text in memory no longer holds, so the save
  // has to get it from the bytes kept at load time.
  EXPECT_EQ(ReadHostFile(root_ / "out" / "AGAIN.PRC"), file);

  // A changed title and a flag the media layer cleared are written as they
  // are; the untouched fields keep their stored bytes.
  TestHost host;
  ASSERT_EQ(StoreRecipeTitle(nullptr, RecipeList.front(), "Nightly"), 1);
  RecipeList.front().job.flags &= ~BJ_DIFFERENTIAL;
  ASSERT_EQ(SaveProcedure("D:\\EDITED.PRC"), 0);
  const std::vector<uint8_t> edited = ReadHostFile(root_ / "out" / "EDITED.PRC");
  ASSERT_EQ(edited.size(), file.size());
  std::vector<uint8_t> expected = file;
  // The whole title field is cleared first: once the text has changed, the garbage behind the old
  // title is not written again. The first 4 skips the file's flag, the second the start of the
  // record.
  std::memset(&expected[4 + 4], 0, 128);
  std::memcpy(&expected[4 + 4], "Nightly", 7);
  // The flags start 4 bytes into the job, at file offset 140, and this clears the bit in their
  // first byte.
  expected[4 + 132 + 4] &= static_cast<uint8_t>(~BJ_DIFFERENTIAL);
  EXPECT_EQ(edited, expected);
}

TEST_F(ProcedureFileTest, DamagedFilesLeaveTheLoadedProcedure) {
  struct Case {
    const char* label;
    size_t size;  // bytes of a file cut from a valid two-recipe file
    int result;
  } cases[] = {
      {"one byte", 1, kFileReadFailed},
      {"three bytes", 3, kFileReadFailed},
      {"a record and 100 bytes", 4 + 944 + 100, kFileReadFailed},
      {"one byte short of two records", 4 + 2 * 944 - 1, kFileReadFailed},
  };
  // The file of 1048 bytes holds recipe A complete and part of B. A must not appear in the list
  // either, so a load takes over the whole file or nothing.
  AppendRecipe(Make("A", 0, "D:\\A", 0));
  AppendRecipe(Make("B", 0, "D:\\B", 0));
  ASSERT_EQ(SaveProcedure("D:\\FULL.PRC"), 0);
  const std::vector<uint8_t> full = ReadHostFile(root_ / "out" / "FULL.PRC");
  FreeRecipes();
  AppendRecipe(Make("OLD", 0, "D:\\OLD", 0));
  // FULL.PRC was saved while the flag was 0. The 1 expected after each failed load shows that the
  // flag of a damaged file is not taken over, even where its four bytes are complete.
  QuitAfterProcedure = 1;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteBytes(root_ / "out" / "CUT.PRC", std::vector<uint8_t>(full.begin(), full.begin() + c.size));
    EXPECT_EQ(LoadProcedure("D:\\CUT.PRC"), c.result);
    EXPECT_EQ(Titles(), std::vector<std::string>{"OLD"});
    EXPECT_EQ(QuitAfterProcedure, 1u);
  }
  EXPECT_EQ(LoadProcedure("D:\\NONE.PRC"), kFileCannotOpen);
  EXPECT_EQ(Titles(), std::vector<std::string>{"OLD"});
}

TEST_F(ProcedureFileTest, EmptyFileAndFlagOnlyFile) {
  AppendRecipe(Make("OLD", 0, "D:\\OLD", 0));
  QuitAfterProcedure = 1;
  WriteBytes(root_ / "out" / "EMPTY.PRC", {});
  // Zero bytes count as a valid file without recipes, unlike the one and three bytes refused
  // above. The list is emptied, but with no flag to read the old value stays.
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
  // The folder is not created on the way, and no temporary file stays in the parent.
  EXPECT_TRUE(fs::is_empty(root_ / "out"));
}

TEST_F(ProcedureFileTest, FindIgnoresCaseDeleteDoesNot) {
  AppendRecipe(Make("Daily", 0, "D:\\ONE", 0));
  AppendRecipe(Make("DAILY", 0, "D:\\TWO", 0));
  Recipe* found = FindRecipe("DAILY");
  ASSERT_NE(found, nullptr);
  // The first match in list order wins, even though the second recipe has exactly the title asked
  // for.
  EXPECT_STREQ(found->job.saveSetName, "D:\\ONE");
  EXPECT_EQ(FindRecipe("weekly"), nullptr);
  // Deleting needs the title exactly as stored. "DAILY" removes the second recipe and leaves
  // "Daily", and "daily" below removes nothing.
  DeleteRecipe("DAILY");
  EXPECT_EQ(Titles(), std::vector<std::string>{"Daily"});
  DeleteRecipe("daily");
  EXPECT_EQ(Titles(), std::vector<std::string>{"Daily"});
}

TEST_F(ProcedureFileTest, RecipeTitles) {
  // Behind 77 single bytes this character would take bytes 78 and 79. A plain cut at 78 would keep
  // its first half, so the whole character is dropped and 77 bytes remain.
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
    // The rest of the field must be zero, not merely ended by one NUL, because the record in the
    // file carries the field at its full size.
    for (size_t i = c.stored.size(); i < kRecipeTitleSize; ++i) ASSERT_EQ(r.title[i], 0);
    EXPECT_EQ(host.CountBoxes(2084), c.result == 2 ? 1 : 0);
    if (c.result == 2) { EXPECT_EQ(host.Boxes()[0].style, MB_ICONEXCLAMATION); }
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
  EXPECT_EQ(LoadProcedureCommand(nullptr, "D:\\MISSING.PRC"), kFileCannotOpen);
  // The boxes add up over the test: the refusal, the save, the failed load. A count of three also
  // shows that ProcedureSavable shows no box when the list holds a recipe.
  const std::vector<TestHost::Box> boxes = host.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1].text, Ansi("処理は正常に終了しました"));
  EXPECT_EQ(boxes[1].style, MB_ICONINFORMATION);
  EXPECT_EQ(boxes[2].text, Ansi("プロシジャファイルの読み込みに失敗しました"));
  EXPECT_EQ(boxes[2].style, MB_ICONHAND);
}

}  // namespace
}  // namespace backup_test
