// A temporary settings folder and drive table for the save-set tests:
// C: and A: map to fresh folders (A: optionally with a size limit), and
// every process-wide save-set state starts empty.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backup/backup_job.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "platform/system.h"
#include "savesets/input_buffer.h"
#include "savesets/media_settings.h"
#include "savesets/media_volume.h"
#include "savesets/save_set.h"
#include "tests/support/test_host.h"

using Bytes = std::vector<uint8_t>;

class SaveSetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tlbx-savesets-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(root_ / "home");
    std::filesystem::create_directories(root_ / "c" / "BK");
    std::filesystem::create_directories(root_ / "a");
    setenv("TALLYBOX_HOME", (root_ / "home").c_str(), 1);
    PlatformStart();
    MapDrives(0);
    ResetMediaState();
    ReadBuffered = 0;
    SrcReset();
    SaveAbortRequest = 0;
    BeepOnMediaExchange = 0;
    MediaEjectOnMediaChange = 0;
    s_ = SaveSet{};
    s_.file = kInvalidFile;
    job_ = BackupJob{};
    std::strcpy(job_.saveSetName, "C:\\BK\\NAME");
    run_ = BackupRunRecord{nullptr, 0, &job_};
  }

  void TearDown() override {
    if (IsOpenFile(s_.file)) FileClose(s_.file);
    s_.file = kInvalidFile;
    SetDriveTable({});
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // C: plain; A: with the given volume size limit (0: none).
  void MapDrives(uint64_t aLimit) {
    SetDriveTable({Drive{'C', (root_ / "c").string(), false, 0},
                   Drive{'A', (root_ / "a").string(), false, aLimit}});
  }

  // Host path of a path below drive C: given with slashes.
  std::filesystem::path OnC(const std::string& relative) const { return root_ / "c" / relative; }
  std::filesystem::path OnA(const std::string& relative) const { return root_ / "a" / relative; }

  static void WriteHostFile(const std::filesystem::path& p, const Bytes& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static Bytes ReadHostFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Volume 1 of the job's save set for a backup, confirmed by the user.
  void OpenBackupVolume1(TestHost& host) {
    host.PressContinue();
    ASSERT_EQ(OpenVolume(nullptr, s_, job_.flags, 1, kPurposeBackup, job_.saveSetName), 1u);
  }

  // Volume 1 for reading (found in the save set's own folder, no dialog).
  uint32_t OpenForReading(uint32_t purpose = kPurposeRestore) {
    return OpenVolume(nullptr, s_, job_.flags, 1, purpose, job_.saveSetName);
  }

  SaveSetSource Source() { return SaveSetSource{nullptr, &job_.flags, job_.saveSetName, &s_}; }

  std::filesystem::path root_;
  SaveSet s_;
  BackupJob job_;
  BackupRunRecord run_;
};

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

inline Bytes Text(const char* s, bool withNul = true) {
  Bytes b(s, s + std::strlen(s));
  if (withNul) b.push_back(0);
  return b;
}
