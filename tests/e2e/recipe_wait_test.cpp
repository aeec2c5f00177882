// A recipe added by tlbx waits for the first medium as `tlbx backup`
// would for the same save set: only on a removable drive, or when asked.
#include <string>
#include <vector>

#include "backup/backup_job.h"
#include "procedures/procedure_file.h"
#include "procedures/recipe.h"
#include "tests/e2e/tlbx_fixture.h"

namespace e2e {
namespace {

// Adds a recipe through the command line, then loads the procedure file in the test's own process
// and reads the wait flag of the stored job. Without an option the drive of the save set decides:
// A: is removable and waits, C: does not. An explicit option overrides the drive either way.
TEST_F(TlbxTest, ARecipeWaitsForTheFirstMediumAsABackupWould) {
  fs::create_directories(Root() / "stick");
  SetDrive("A", (Root() / "stick").string() + ",removable");
  WriteAll(C("data/a.txt"), "x");
  struct Case {
    const char* saveSet;
    std::vector<std::string> options;
    bool noWait;
  };
  const Case cases[] = {
      {"C:\\SET\\S", {}, true},
      {"C:\\SET\\S", {"--wait-first"}, false},
      {"C:\\SET\\S", {"--no-wait-first"}, true},
      {"A:\\S", {}, false},
      {"A:\\S", {"--no-wait-first"}, true},
  };
  UseDrives({{'C', "c"}});
  for (const Case& c : cases) {
    // Each case starts from a new procedure file, so exactly one recipe must be loaded below.
    fs::remove(C("p.prc"));
    ASSERT_EQ(Run({"procedure", "create", C("p.prc").string()}).status, 0);
    std::vector<std::string> words = {"procedure", "add", C("p.prc").string(), "t", c.saveSet, C("data").string()};
    words.insert(words.end(), c.options.begin(), c.options.end());
    RunResult add = Run(words);
    ASSERT_EQ(add.status, 0) << c.saveSet << add.err;
    ASSERT_EQ(LoadProcedure("C:\\p.prc"), kProcedureOk);
    ASSERT_EQ(RecipeList.size(), 1u);
    // The flag is a negative: set means that the job does not wait.
    EXPECT_EQ((RecipeList.front().job.flags & BJ_NO_WAIT_FIRST_MEDIUM) != 0, c.noWait)
        << c.saveSet << (c.options.empty() ? "" : " " + c.options[0]);
  }
  // The two options contradict each other, so the pair is refused instead of the last one winning.
  RunResult both = Run({"procedure", "add", C("p.prc").string(), "t", "C:\\S", C("data").string(), "--wait-first",
                        "--no-wait-first"});
  EXPECT_EQ(both.status, 2);
}

}  // namespace
}  // namespace e2e
