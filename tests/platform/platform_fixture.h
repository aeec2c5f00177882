// The test's root as the root of test drives, with its paths as strings.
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
#include "tests/support/engine_test.h"

// Base of the platform tests. Root() and Home() return references to strings that SetUp fills in,
// so they are empty before it runs and valid as long as the test object lives. A derived SetUp
// must call this one before it uses either.
class PlatformFixture : public EngineTest {
 protected:
  void SetUp() override {
    // The paths are read only after the base set-up.
    EngineTest::SetUp();
    root_ = RootPath().string();
    home_ = HomePath().string();
  }

  const std::string& Root() const { return root_; }
  const std::string& Home() const { return home_; }
  // Host paths relative to Root().
  void MakeDir(const std::string& relative) { std::filesystem::create_directories(root_ + "/" + relative); }
  void WriteFile(const std::string& relative, const std::string& bytes) { PutHostFile(relative, bytes); }
  std::string ReadFile(const std::string& relative) { return HostFile(relative); }

 private:
  std::string root_;
  std::string home_;
};
