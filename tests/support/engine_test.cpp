/*
 * Gives each engine test a private folder tree and resets process-wide state around it. SetUp
 * makes the root and points the environment at it before resetting the engine; TearDown resets the
 * engine and empties the drive table before the folders are deleted.
 */
#include "tests/support/engine_test.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "platform/drives.h"
#include "procedures/engine_state.h"

namespace fs = std::filesystem;

const std::string& EngineTest::OuterTempFolder() {
  // Computed once, on the first call: SetUp asks before the test body can change TMPDIR, so later
  // calls still give the outer folder. A relative or empty value falls back to /tmp.
  static const std::string folder = [] {
    const char* tmp = getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp");
  }();
  return folder;
}

void EngineTest::SetUp() {
  std::string pattern = OuterTempFolder() + "/tlbx-test-XXXXXX";
  // mkdtemp writes the unique name into pattern itself.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
  root_ = fs::canonical(pattern);
  fs::create_directories(HomePath());
  setenv("TALLYBOX_HOME", HomePath().c_str(), 1);
  setenv("TMPDIR", OuterTempFolder().c_str(), 1);
  ResetEngineState();
}

void EngineTest::TearDown() {
  ResetEngineState();
  SetDriveTable({});
  std::error_code ignored;
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto& e : fs::recursive_directory_iterator(root_, ignored)) {
    // Changing permissions follows links, so a link could alter something outside the root. A
    // folder is opened up here before the iterator steps into it.
    if (!e.is_symlink(ignored))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(root_, ignored);
  unsetenv("TALLYBOX_HOME");
  setenv("TMPDIR", OuterTempFolder().c_str(), 1);
}

void EngineTest::UseDrives(const std::vector<DriveFolder>& drives) {
  std::vector<Drive> table;
  for (const DriveFolder& d : drives) {
    fs::create_directories(root_ / d.folder);
    table.push_back(Drive{d.letter, (root_ / d.folder).string(), d.removable, d.sizeLimit});
  }
  SetDriveTable(table);
}

void EngineTest::UseTempFolderInside() {
  fs::create_directories(root_ / "tmp");
  setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
}

void EngineTest::PutHostFile(const std::string& relative, const std::string& bytes) const {
  fs::path p = root_ / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string.
std::string EngineTest::HostFile(const std::string& relative) const {
  std::ifstream in(root_ / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
