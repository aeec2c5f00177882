// The base of engine tests: a fresh temporary root in $TMPDIR (as it was
// when the tests started), its folder "home" as TALLYBOX_HOME, every
// process-wide record reset before and after each test, and drives mapped
// to folders below the root. The root is removed afterwards, whatever
// permissions a test left on it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class EngineTest : public ::testing::Test {
 protected:
  struct DriveFolder {
    char letter;
    std::string folder;  // below the root; made when missing
    bool removable = false;
    uint64_t sizeLimit = 0;
  };

  void SetUp() override;
  void TearDown() override;

  // Replaces the drive table with these drives.
  void UseDrives(const std::vector<DriveFolder>& drives);
  // TMPDIR = <root>/tmp for the rest of the test (made when missing).
  void UseTempFolderInside();

  // The temporary root (no trailing slash) and a host path below it.
  const std::filesystem::path& RootPath() const { return root_; }
  std::filesystem::path Below(const std::string& relative) const { return root_ / relative; }
  std::filesystem::path HomePath() const { return root_ / "home"; }

  // Host files below the root, made with their folders.
  void PutHostFile(const std::string& relative, const std::string& bytes) const;
  std::string HostFile(const std::string& relative) const;

  // $TMPDIR when the tests started, else /tmp.
  static const std::string& OuterTempFolder();

 private:
  std::filesystem::path root_;
};
