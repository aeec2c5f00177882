// A temporary world for backup tests: source drive C: and target drive D:
// in the test's root, TMPDIR inside it; and a save-set reader written from
// the format alone, so the tests do not trust the engine's own reader.
#pragma once
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backup/backup_job.h"
#include "backup/exclusion_rules.h"
#include "backup/file_selection.h"
#include "inspect/index_list.h"
#include "platform/attributes.h"
#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/system.h"
#include "savesets/input_buffer.h"
#include "settings/settings.h"
#include "shell/run_services.h"
#include "tests/support/engine_test.h"
#include "tests/support/reference_check_code.h"

namespace backup_test {

namespace fs = std::filesystem;

using support::ReferenceCheckCode;

// One block as read back from a save set. Only blocks with id 0x1000 fill the members after name;
// in the others they keep their zeros.
struct Block {
  uint16_t id = 0;
  std::string name;
  uint32_t attributes = 0;
  uint32_t size = 0;
  uint64_t creationTime = 0;
  uint64_t lastAccessTime = 0;
  uint64_t lastWriteTime = 0;
  uint16_t method = 0;
  uint32_t dataSize = 0;
  std::vector<uint8_t> data;
  uint16_t checkCode = 0;
};

inline uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  // Each byte is widened to unsigned before the shift: as a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline uint64_t Le64(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint64_t>(Le32(b, at)) | (static_cast<uint64_t>(Le32(b, at + 4)) << 32);
}

// The blocks after the header up to and including the end block; "" when
// the stream is well formed, else what is wrong with it. withHeader false:
// the bytes start at a block head (a single block written by a test).
inline std::string ParseBlocks(const std::vector<uint8_t>& b, std::vector<Block>* blocks,
                               bool withHeader = true) {
  size_t at = 0;
  if (withHeader) {
    if (b.size() < 8) return "short header";
    if (b[0] != 0x00 || b[1] != 0x02 || Le16(b, 2) != 1 || Le32(b, 4) != 0) return "bad header";
    at = 8;
  }
  // Each round reads one block: id and name length (4 bytes), then the name, then for id 0x1000 a
  // 40-byte FileInfo, the data and a 2-byte check code. With the 8-byte header and a name length
  // of 4, the first name starts at 12, its FileInfo at 16 and its data at 56.
  for (;;) {
    // Without a header, running out of bytes is the normal end; with one, the end block must come
    // first.
    if (at + 4 > b.size()) return withHeader ? "no end block" : "";
    Block k;
    k.id = Le16(b, at);
    const uint16_t length = Le16(b, at + 2);
    at += 4;
    if (k.id == 0xFFFF) {
      if (length != 0) return "end block with a length";
      // The end block goes into the list too, so a whole stream yields one entry more than it has
      // named blocks.
      blocks->push_back(k);
      return "";
    }
    if (k.id != 0x1000 && k.id != 0x2000) return "bad block id " + std::to_string(k.id);
    // The length counts the closing NUL, so it is at least 1 and "C:\" has length 4. It must be
    // checked before the bytes at this place are read.
    if (length == 0 || length > 260 || at + length > b.size()) return "bad name length";
    if (b[at + length - 1] != 0) return "name without NUL";
    k.name.assign(reinterpret_cast<const char*>(&b[at]), length - 1);
    at += length;
    if (k.id == 0x1000) {
      if (at + 40 > b.size()) return "short FileInfo";
      k.attributes = Le32(b, at);
      k.size = Le32(b, at + 4);
      k.creationTime = Le64(b, at + 8);
      k.lastAccessTime = Le64(b, at + 16);
      k.lastWriteTime = Le64(b, at + 24);
      k.method = Le16(b, at + 32);
      // The method takes 2 bytes at 32 and the data size starts at 36; the 2 bytes between them
      // are not looked at.
      k.dataSize = Le32(b, at + 36);
      at += 40;
      // The 2 is for the check code after the data, which must be present even when dataSize is 0.
      if (at + k.dataSize + 2 > b.size()) return "short data";
      k.data.assign(b.begin() + at, b.begin() + at + k.dataSize);
      at += k.dataSize;
      k.checkCode = Le16(b, at);
      at += 2;
      // The check code covers the data as stored in the block; k.size plays no part in it.
      if (k.checkCode != ReferenceCheckCode(k.data.data(), k.data.size())) {
        return "check code of " + k.name;
      }
    }
    blocks->push_back(k);
  }
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
inline std::vector<uint8_t> ReadHostFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::string Ansi(const char* utf8) { return Utf8ToAnsiLossy(utf8); }

// Runs each test with a job that backs up all of C: to D:\SET. Tests write sources with Put, run
// the engine on job_, then look at the volume files directly on the host.
class BackupTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root_ = RootPath();
    UseTempFolderInside();
    UseDrives(0);
    // job_ is still fresh here, so the defaults take effect; tests change single options
    // afterwards.
    ApplyBackupJobDefaults(job_);
    std::strcpy(job_.saveSetName, "D:\\SET");
    std::strcpy(job_.sourcePath, "C:\\");
    std::strcpy(job_.fileMask, "*.*");
  }

  // D: holds at most outLimit bytes per volume file (0: no limit).
  void UseDrives(uint64_t outLimit) { EngineTest::UseDrives({{'C', "src"}, {'D', "out", false, outLimit}}); }

  fs::path Src(const std::string& rel) const { return root_ / "src" / rel; }
  void Put(const std::string& rel, const std::string& bytes) {
    fs::create_directories(Src(rel).parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are in the file when
    // Put returns. An existing file is replaced.
    std::ofstream(Src(rel), std::ios::binary) << bytes;
  }
  fs::path VolumePath(int k, const char* base = "SET") const {
    char name[32];
    std::snprintf(name, sizeof name, "%s.%03d", base, k);
    return root_ / "out" / name;
  }
  int VolumeCount(const char* base = "SET") const {
    // Volumes count from 1 and the count stops at the first gap: SET.001 and SET.003 alone give 1.
    int k = 0;
    while (fs::exists(VolumePath(k + 1, base))) ++k;
    return k;
  }
  // Joins the volumes in number order with nothing added between them; no volumes give an empty
  // vector.
  std::vector<uint8_t> AllVolumes(const char* base = "SET") const {
    std::vector<uint8_t> all;
    for (int k = 1; k <= VolumeCount(base); ++k) {
      std::vector<uint8_t> v = ReadHostFile(VolumePath(k, base));
      all.insert(all.end(), v.begin(), v.end());
    }
    return all;
  }
  bool TempFolderEmpty() const { return fs::is_empty(root_ / "tmp"); }

  fs::path root_;
  BackupJob job_{};
};

// Bytes that do not compress, the same for the same seed.
inline std::string Noise(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  // The + 1 lets seed 0 start from 1: a state of 0 would stay 0 through all the shifts below.
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

// Repetitive text that compresses well, cut to exactly n bytes: Text(8) is "tally bo".
inline std::string Text(size_t n) {
  static const char* words[] = {"tally ", "box ", "backup ", "volume ", "save ", "set\n"};
  std::string s;
  // The i / 3 term shifts the cycle after every third word: the indices run 0, 1, 2, 4, 5, 0, 2
  // and so on.
  for (size_t i = 0; s.size() < n; ++i) s += words[(i * 7 + i / 3) % 6];
  s.resize(n);
  return s;
}

}  // namespace backup_test
