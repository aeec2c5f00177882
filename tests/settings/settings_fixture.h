// The settings folder of each test (TALLYBOX_HOME) and its files.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/system.h"
#include "settings/settings.h"
#include "tests/support/engine_test.h"

// Gives tests host-side access to the settings folder. home_ is filled in SetUp, so a derived
// fixture must call this SetUp before it builds paths from it.
class SettingsFolderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    home_ = HomePath().string();
  }
  std::string IniPath() const { return home_ + "/TLBX32.INI"; }
  void WriteHost(const std::string& path, const std::string& bytes) const {
    // Binary mode keeps CR LF pairs and odd bytes exactly as given.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string ReadHost(const std::string& path) const {
    // A file that can't be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string home_;
};
