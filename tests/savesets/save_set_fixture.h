// The drive table for the save-set tests: C: and A: map to fresh folders
// in the test's root (A: optionally with a size limit).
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
#include "savesets/save_set_writer.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_host.h"

using Bytes = std::vector<uint8_t>;

class SaveSetFixture : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root_ = RootPath();
    std::filesystem::create_directories(root_ / "c" / "BK");
    MapDrives(0);
    s_ = SaveSet{};
    s_.file = kInvalidFile;
    job_ = BackupJob{};
    std::strcpy(job_.saveSetName, "C:\\BK\\NAME");
    writer_ = WriterContext{nullptr, &job_.flags, job_.saveSetName};
  }

  void TearDown() override {
    if (IsOpenFile(s_.file)) FileClose(s_.file);
    s_.file = kInvalidFile;
    EngineTest::TearDown();
  }

  // C: plain; A: with the given volume size limit (0: none).
  void MapDrives(uint64_t aLimit) { UseDrives({{'C', "c"}, {'A', "a", false, aLimit}}); }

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
  WriterContext writer_;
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
