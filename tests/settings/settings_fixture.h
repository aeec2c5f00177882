// A fresh settings folder in TALLYBOX_HOME for each test, and the settings
// back to their start-up values.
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

class SettingsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tlbx_settings_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    setenv("TALLYBOX_HOME", home_.c_str(), 1);
    PlatformStart();
    SetCodePage(932);
    ResetSettings();
  }
  void TearDown() override {
    ResetSettings();
    SetDriveTable({});
    SetCodePage(932);
    std::filesystem::remove_all(home_);
    unsetenv("TALLYBOX_HOME");
  }
  std::string IniPath() const { return home_ + "/TLBX32.INI"; }
  void WriteHost(const std::string& path, const std::string& bytes) const {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string ReadHost(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string home_;
};
