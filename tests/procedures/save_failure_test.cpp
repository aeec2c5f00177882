// Every file the user saves (index list, its text export, procedure,
// exclusion settings, the settings file) goes through a temporary file and
// a rename. A failed open, write, flush, close or rename, set through the
// file fault seam, leaves the old file whole and no temporary file behind,
// and is reported as each save reports it.
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "backup/exclusion_rules.h"
#include "backup/exclusion_settings_file.h"
#include "inspect/index_list.h"
#include "inspect/index_list_commands.h"
#include "platform/file_faults.h"
#include "procedures/procedure_commands.h"
#include "procedures/procedure_file.h"
#include "procedures/recipe.h"
#include "settings/config_file.h"
#include "settings/settings.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_host.h"

namespace {

namespace fs = std::filesystem;

class SaveFailureTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UseDrives({{'D', "d"}});
  }
  // Temporary files left in a folder below the root: TLBXnnnn.TMP, and the
  // settings file's own NAME.tmpPID.
  int Temporaries(const std::string& folder) const {
    int n = 0;
    for (auto& e : fs::directory_iterator(Below(folder))) {
      const std::string name = e.path().filename().string();
      n += (name.rfind("TLBX", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".TMP") ||
           name.find(".tmp") != std::string::npos;
    }
    return n;
  }
};

struct Save {
  const char* what;
  std::string folder;  // below the root
  std::string file;    // the saved file's name there
  std::function<void()> change;  // makes the next save differ from the last
  std::function<int()> save;     // the save's result
  int cannotCreate;              // results for each kind of failure
  int writeFailed;
  int cannotReplace;
  int box;  // the message shown on failure, 0: none
};

TEST_F(SaveFailureTest, AFailedStepLeavesTheOldFileWholeAndNoTemporary) {
  IndexListStart("D:\\SET");
  ASSERT_NE(IndexListAppend("C:\\A", 1, 8, FileInfo{}), nullptr);
  AppendRecipe(EmptyRecipe());
  AddExclusionRule(XR_SAVE_EXT, ".bak", 0);
  int round = 0;
  const Save saves[] = {
      {"index", "d", "L.IDX", [] { IndexListAppend("C:\\B", 1, 8, FileInfo{}); },
       [] { return IndexListSaveCommand(nullptr, "D:\\L.IDX"); }, 1011, 1013, 1011, 2033},
      {"export", "d", "L.TXT", [] { IndexListAppend("C:\\C", 1, 8, FileInfo{}); },
       [] { return IndexListExportCommand(nullptr, "D:\\L.TXT"); }, 1011, 1013, 1011, 2033},
      {"procedure", "d", "P.PRC", [] { AppendRecipe(EmptyRecipe()); },
       [] { return SaveProcedureCommand(nullptr, "D:\\P.PRC"); }, 1011, 1013, 1013, 2089},
      {"exclusion", "home", "TLBX32.dat", [&round] { AddExclusionRule(XR_SAVE_EXT, (".o" + std::to_string(++round)).c_str(), 0); },
       [] { return SaveExclusionSettings(nullptr) ? 0 : 1; }, 1, 1, 1, 0},
      {"settings", "home", "TLBX32.INI", [&round] { CompressSpeed = ++round % 2; },
       [] { return SaveSettings() ? 0 : 1; }, 1, 1, 1, 0},
  };
  const struct {
    FileOperation operation;
    const char* what;
  } faults[] = {{FileOperation::kOpen, "open"},
                {FileOperation::kWrite, "write"},
                {FileOperation::kFlush, "flush"},
                {FileOperation::kClose, "close"},
                {FileOperation::kRename, "rename"}};
  for (const Save& s : saves) {
    ClearFileFaultsForTesting();
    {
      TestHost quiet;
      ASSERT_EQ(s.save(), 0) << s.what;
    }
    for (const auto& f : faults) {
      const std::string before = HostFile(s.folder + "/" + s.file);
      ASSERT_FALSE(before.empty()) << s.what;
      s.change();
      TestHost host;
      ClearFileFaultsForTesting();
      // Every matching call fails: the settings file is saved key by key.
      AddFileFaultForTesting({f.operation, 1, EIO, "/" + s.folder + "/", true});
      const int result = s.save();
      const int expected = f.operation == FileOperation::kOpen     ? s.cannotCreate
                           : f.operation == FileOperation::kRename ? s.cannotReplace
                                                                   : s.writeFailed;
      EXPECT_EQ(result, expected) << s.what << " " << f.what;
      EXPECT_GE(FileFaultsFired(), 1) << s.what << " " << f.what;
      EXPECT_EQ(HostFile(s.folder + "/" + s.file), before) << s.what << " " << f.what;
      EXPECT_EQ(Temporaries(s.folder), 0) << s.what << " " << f.what;
      if (s.box != 0) {
        EXPECT_EQ(host.CountBoxes(s.box), 1) << s.what << " " << f.what;
      }
    }
    ClearFileFaultsForTesting();
  }
}

// The exclusion settings name the kind of failure.
TEST_F(SaveFailureTest, ExclusionSettingsTellAFailedWriteFromAFileThatCannotBeMade) {
  AddExclusionRule(XR_SAVE_EXT, ".bak", 0);
  for (auto [operation, message] : {std::pair{FileOperation::kOpen, 2060}, std::pair{FileOperation::kWrite, 2026},
                                    std::pair{FileOperation::kFlush, 2026}, std::pair{FileOperation::kClose, 2026},
                                    std::pair{FileOperation::kRename, 2060}}) {
    TestHost host;
    ClearFileFaultsForTesting();
    AddFileFaultForTesting({operation, 1, EIO, "/home/", false});
    EXPECT_FALSE(SaveExclusionSettings(nullptr));
    EXPECT_EQ(host.CountBoxes(message), 1) << message;
    EXPECT_EQ(host.Boxes().size(), 1u) << message;
  }
}

}  // namespace
