// A temporary world for the reading runs: drive D: holds save sets, drive
// R: is a restore target, TALLYBOX_HOME and TMPDIR are inside, the zone is
// UTC, and every piece of process-wide state the runs touch is reset. Save
// sets are written by SaveSetBytes field by field from the format, so the
// tests do not rely on the engine's writer.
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
#include "tests/support/test_host.h"

namespace reader_test {

namespace fs = std::filesystem;

// A UTF-8 text in the ANSI code page (the expected texts are written in UTF-8).
inline std::string A(const char* utf8) { return Utf8ToAnsiLossy(utf8); }

// CRC-16 bit by bit: polynomial 0x1021, start 0xFFFF, result inverted.
inline uint16_t Crc(const std::vector<uint8_t>& d) {
  uint16_t reg = 0xFFFF;
  for (uint8_t byte : d) {
    reg ^= static_cast<uint16_t>(byte << 8);
    for (int b = 0; b < 8; ++b)
      reg = (reg & 0x8000) ? static_cast<uint16_t>((reg << 1) ^ 0x1021)
                           : static_cast<uint16_t>(reg << 1);
  }
  return static_cast<uint16_t>(reg ^ 0xFFFF);
}

inline std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// 2021-03-04 05:06:07 UTC plus the given seconds, as a FILETIME.
inline FileTime When(int64_t plusSeconds = 0) {
  return FileTimeFromUnix(1614834367 + plusSeconds, 0);
}

struct FileEntry {
  std::string name;
  std::vector<uint8_t> data;  // as stored (after compression)
  uint32_t size = 0;          // uncompressed
  uint16_t method = 0;
  uint32_t attributes = 0x20;
  FileTime creation = When(-100);
  FileTime lastAccess = When(-50);
  FileTime lastWrite = When();
  int checkCode = -1;  // -1: the right one
};

// The block stream of a save set, written field by field.
class SaveSetBytes {
 public:
  SaveSetBytes& Header(uint8_t second = 0x02) {
    Put16(static_cast<uint16_t>(second << 8));
    Put16(1);
    Put32(0);
    return *this;
  }
  SaveSetBytes& Dir(const std::string& name) {
    Put16(0x2000);
    Put16(static_cast<uint16_t>(name.size() + 1));
    PutName(name);
    return *this;
  }
  SaveSetBytes& File(const FileEntry& e) {
    Put16(0x1000);
    Put16(static_cast<uint16_t>(e.name.size() + 1));
    PutName(e.name);
    Put32(e.attributes);
    Put32(e.size);
    Put64(e.creation);
    Put64(e.lastAccess);
    Put64(e.lastWrite);
    Put16(e.method);
    Put16(0);
    Put32(static_cast<uint32_t>(e.data.size()));
    dataAt.push_back(bytes.size());
    bytes.insert(bytes.end(), e.data.begin(), e.data.end());
    Put16(e.checkCode < 0 ? Crc(e.data) : static_cast<uint16_t>(e.checkCode));
    return *this;
  }
  // A stored file: size = data size.
  SaveSetBytes& Stored(const std::string& name, const std::string& content, uint32_t attributes = 0x20) {
    FileEntry e;
    e.name = name;
    e.data = Bytes(content);
    e.size = static_cast<uint32_t>(content.size());
    e.attributes = attributes;
    return File(e);
  }
  SaveSetBytes& End() {
    Put16(0xFFFF);
    Put16(0);
    return *this;
  }
  SaveSetBytes& Head(uint16_t id, uint16_t length) {
    Put16(id);
    Put16(length);
    return *this;
  }

  void Put16(uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Put32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Put64(uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void PutName(const std::string& name) {
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
  }

  std::vector<uint8_t> bytes;
  std::vector<size_t> dataAt;  // offset of each file entry's data in the stream
};

class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tlbx-reader-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    for (const char* d : {"home", "sets", "out", "tmp"}) fs::create_directories(root_ / d);
    setenv("TALLYBOX_HOME", (root_ / "home").c_str(), 1);
    setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    setenv("TZ", "UTC", 1);
    tzset();
    PlatformStart();
    ResetArchiveStateCache();
    ResetSettings();
    SetDriveTable({Drive{'D', (root_ / "sets").string(), false, 0},
                   Drive{'R', (root_ / "out").string(), false, 0}});
    IndexListClear();
    ReadBuffered = 0;
    LoadAbortRequest = 0;
    VtAbortRequest = 0;
    std::memset(&TheRestoreJob, 0, sizeof TheRestoreJob);
    std::strcpy(TheRestoreJob.saveSetName, "D:\\SET");
    std::strcpy(TheRestoreJob.restorePath, "R:\\");
    restoreRun_ = RestoreRunRecord{nullptr, &TheRestoreJob, 0, 0, 0};
    std::memset(&TheViewTestJob, 0, sizeof TheViewTestJob);
    std::strcpy(TheViewTestJob.saveSetName, "D:\\SET");
    viewRun_ = ViewTestRunRecord{nullptr, &TheViewTestJob, 0};
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto& p : fs::recursive_directory_iterator(root_, ignored))
      fs::permissions(p.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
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
      char ext[8];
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
