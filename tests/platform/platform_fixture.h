// A temporary folder as TALLYBOX_HOME and as the root of test drives; the
// drive table, code page and archive state start fresh for every test.
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/attributes.h"
#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/file_time.h"
#include "platform/path.h"

class PlatformFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::string& Root() const { return root_; }
  const std::string& Home() const { return home_; }
  // Host paths relative to Root().
  void MakeDir(const std::string& relative);
  void WriteFile(const std::string& relative, const std::string& bytes);
  std::string ReadFile(const std::string& relative);

 private:
  std::string root_;
  std::string home_;
};

inline void PlatformFixture::SetUp() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tlbx-platform-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = std::filesystem::canonical(pattern).string();
  home_ = root_ + "/home";
  std::filesystem::create_directories(home_);
  setenv("TALLYBOX_HOME", home_.c_str(), 1);
  SetCodePage(932);
  SetDriveTable({});
  ResetCurrentDirectories();
  ResetArchiveStateCache();
  SetExtendedAttributesForTesting(true);
  SetClockForTesting(0);
}

inline void PlatformFixture::TearDown() {
  std::error_code ec;
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  for (auto& e : std::filesystem::recursive_directory_iterator(root_, ec))
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
  std::filesystem::remove_all(root_, ec);
  SetDriveTable({});
  ResetArchiveStateCache();
  SetExtendedAttributesForTesting(true);
}

inline void PlatformFixture::MakeDir(const std::string& relative) {
  std::filesystem::create_directories(root_ + "/" + relative);
}

inline void PlatformFixture::WriteFile(const std::string& relative, const std::string& bytes) {
  std::ofstream out(root_ + "/" + relative, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string PlatformFixture::ReadFile(const std::string& relative) {
  std::ifstream in(root_ + "/" + relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
