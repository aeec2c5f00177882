// A temporary world for the reading runs: drive D: holds save sets, drive
// R: is a restore target, TMPDIR is inside the test's root and the zone is
// UTC. Save sets are written by SaveSetBytes field by field from the
// format, so the tests do not rely on the engine's writer.
#pragma once
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "inspect/index_list.h"
#include "inspect/view_test_job.h"
#include "platform/attributes.h"
#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/file_time.h"
#include "platform/system.h"
#include "restore/restore_job.h"
#include "savesets/input_buffer.h"
#include "settings/settings.h"
#include "shell/run_services.h"
#include "tests/support/engine_test.h"
#include "tests/support/save_set_bytes.h"
#include "tests/support/test_host.h"

namespace reader_test {

namespace fs = std::filesystem;

// A UTF-8 text in the ANSI code page (the expected texts are written in UTF-8).
inline std::string A(const char* utf8) { return Utf8ToAnsiLossy(utf8); }

inline std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// 2021-03-04 05:06:07 UTC plus the given seconds, as a FILETIME.
inline FileTime When(int64_t plusSeconds = 0) { return support::ReferenceTime(plusSeconds); }

// Threads for the scope, in the setting and in the record of the restore
// run; 0 (every core) again afterwards.
struct ScopedThreads {
  ScopedThreads(int n, RestoreRunRecord& run) : run_(run) {
    Threads = n;
    run_.threads = RunThreadCount();
  }
  ~ScopedThreads() {
    Threads = 0;
    run_.threads = RunThreadCount();
  }
  RestoreRunRecord& run_;
  ScopedThreads(const ScopedThreads&) = delete;
  ScopedThreads& operator=(const ScopedThreads&) = delete;
};

using support::FileEntry;
using support::SaveSetBytes;

class ReaderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root_ = RootPath();
    UseTempFolderInside();
    setenv("TZ", "UTC", 1);
    tzset();
    UseDrives({{'D', "sets"}, {'R', "out"}});
    std::strcpy(TheRestoreJob.saveSetName, "D:\\SET");
    std::strcpy(TheRestoreJob.restorePath, "R:\\");
    restoreRun_ = RestoreRunRecord{nullptr, &TheRestoreJob, 0, 0, 0, RunThreadCount()};
    std::strcpy(TheViewTestJob.saveSetName, "D:\\SET");
    viewRun_ = ViewTestRunRecord{nullptr, &TheViewTestJob, 0};
  }
  void TearDown() override {
    EngineTest::TearDown();
    setenv("TZ", "", 1);
    unsetenv("TZ");
    tzset();
  }

  // Writes the stream as SET.001, SET.002, ... cut after the given sizes
  // (the last volume takes the rest).
  void WriteSet(const std::vector<uint8_t>& stream, std::vector<size_t> cuts = {},
                const std::string& base = "SET") {
    size_t at = 0;
    int k = 1;
    cuts.push_back(stream.size());
    for (size_t cut : cuts) {
      size_t n = std::min(cut, stream.size() - at);
      char ext[16];
      std::snprintf(ext, sizeof ext, ".%03d", k++);
      std::ofstream(root_ / "sets" / (base + ext), std::ios::binary)
          .write(reinterpret_cast<const char*>(stream.data() + at), static_cast<std::streamsize>(n));
      at += n;
    }
  }
  void WriteSet(const SaveSetBytes& set, std::vector<size_t> cuts = {}) { WriteSet(set.bytes, cuts); }

  fs::path Out(const std::string& rel) const { return root_ / "out" / rel; }
  fs::path Sets(const std::string& rel) const { return root_ / "sets" / rel; }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path root_;
  TestHost host_;
  RestoreRunRecord restoreRun_{};
  ViewTestRunRecord viewRun_{};
};

}  // namespace reader_test
