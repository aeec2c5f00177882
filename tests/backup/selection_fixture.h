// Drives C: and D: on fresh folders of the test's root, and a test host
// for every test.
// Trees are made on the host; times are given as local wall-clock times in
// the zone the fixture sets (Asia/Tokyo, UTC+9, no daylight saving).
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backup/backup_job.h"
#include "backup/exclusion_rules.h"
#include "backup/file_selection.h"
#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/file_time.h"
#include "platform/path.h"
#include "platform/system.h"
#include "settings/settings.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_host.h"

class SelectionFixture : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root_ = RootPath();
    const char* tz = getenv("TZ");
    oldTz_ = tz ? tz : "";
    hadTz_ = tz != nullptr;
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    UseDrives({{'C', "c"}, {'D', "d"}});
    job_ = BackupJob{};
    ApplyBackupJobDefaults(job_);
  }

  void TearDown() override {
    EngineTest::TearDown();
    if (hadTz_) {
      setenv("TZ", oldTz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  // Seconds since 1970 of a wall-clock time in the fixture's zone.
  static time_t Local(int year, int month, int day, int hour = 12, int minute = 0) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return mktime(&t);
  }

  std::filesystem::path Host(const std::string& relative) const { return root_ / relative; }

  void MakeDir(const std::string& relative) const {
    std::filesystem::create_directories(Host(relative));
  }
  // A file of the given content, last written at the given time (0: now).
  void MakeFile(const std::string& relative, const std::string& content = "x",
                time_t written = 0) const {
    std::filesystem::path p = Host(relative);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
    if (written != 0) SetWritten(relative, written);
  }
  void SetWritten(const std::string& relative, time_t written) const {
    struct timespec times[2] = {{written, 0}, {written, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Host(relative).c_str(), times, 0), 0);
  }

  void SetSource(const char* source, const char* mask = "*.*") {
    std::strcpy(job_.sourcePath, source);
    std::strcpy(job_.fileMask, mask);
  }

  int32_t Select() {
    FreeSelectedFiles();
    directories_ = -1;
    files_ = -1;
    return SelectFiles(job_, &directories_, &files_);
  }

  // The paths of the list in order.
  static std::vector<std::string> Paths() {
    std::vector<std::string> paths;
    for (int32_t i = 0; SelectedFileAt(i) != nullptr; ++i) paths.push_back(SelectedFileAt(i)->path);
    return paths;
  }
  static const SelectedFile* Entry(const std::string& path) {
    for (const SelectedFile& e : SelectedFileList.entries) {
      if (e.path == path) return &e;
    }
    return nullptr;
  }

  std::filesystem::path root_;
  std::string oldTz_;
  bool hadTz_ = false;
  TestHost host_;
  BackupJob job_;
  int32_t directories_ = 0;
  int32_t files_ = 0;
};
