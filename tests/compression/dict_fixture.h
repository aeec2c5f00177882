// Files, volumes and in-memory save sets for the dictionary codec's tests.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "compression/check_code.h"
#include "compression/dict.h"
#include "compression/output_buffer.h"
#include "savesets/input_buffer.h"
#include "savesets/media_volume.h"
#include "savesets/save_set.h"
#include "tests/support/test_host.h"

namespace dict_test {

using Bytes = std::vector<uint8_t>;

inline Bytes B(std::initializer_list<int> v) {
  Bytes out;
  for (int x : v) out.push_back(static_cast<uint8_t>(x));
  return out;
}
inline Bytes S(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline uint16_t CodeOf(const Bytes& data) {
  CheckCodeReset();
  CheckCodeUpdateBlock(data.data(), data.size());
  return CheckCodeValue();
}

class DictFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/dict_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    SaveAbortRequest = 0;
    LoadAbortRequest = 0;
    ReadBuffered = 0;
    SrcReset();
  }
  void TearDown() override {
    SaveAbortRequest = 0;
    LoadAbortRequest = 0;
    ReadBuffered = 0;
    SrcReset();
    std::filesystem::remove_all(dir_);
  }

  std::string Host(const std::string& name) const { return dir_ + "/" + name; }
  // The Windows path of a host file through the default drive Z: = /.
  std::string Win(const std::string& name) const {
    std::string p = "Z:" + Host(name);
    for (char& c : p)
      if (c == '/') c = '\\';
    return p;
  }
  void Put(const std::string& name, const Bytes& data) const {
    std::ofstream f(Host(name), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  Bytes Get(const std::string& name) const {
    std::ifstream f(Host(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }

  // Encodes a file holding `data` as an entry of `listedSize` bytes.
  int64_t EncodeFile(const Bytes& data, int64_t listedSize, Bytes* out, int32_t step = 32768,
                     bool outputReadOnly = false) {
    Put("src", data);
    Put("packed", {});
    FileHandle src = FileOpen(Win("src").c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    FileHandle dst = FileOpen(Win("packed").c_str(), outputReadOnly ? GENERIC_READ : GENERIC_WRITE, 0,
                              OPEN_EXISTING, 0);
    EXPECT_TRUE(IsOpenFile(src));
    EXPECT_TRUE(IsOpenFile(dst));
    int64_t r = DictEncode(nullptr, src, listedSize, dst, step);
    FileClose(src);
    FileClose(dst);
    *out = Get("packed");
    return r;
  }
  int64_t EncodeFile(const Bytes& data, Bytes* out) {
    return EncodeFile(data, static_cast<int64_t>(data.size()), out);
  }

  // Decodes `stored` (plus `behind`, the bytes that follow the entry's data
  // in the save set) laid out as the volumes SET.001, SET.002, ..., split at
  // the given lengths. *after gets what the next read of the save set
  // delivers: the bytes behind the data.
  int64_t DecodeVolumes(const Bytes& stored, int64_t storedSize, int64_t size, Bytes* out,
                        std::vector<size_t> splits = {}, int32_t step = 16384,
                        const Bytes& behind = {}, Bytes* after = nullptr,
                        bool outputReadOnly = false) {
    Bytes all = stored;
    all.insert(all.end(), behind.begin(), behind.end());
    size_t at = 0;
    int volume = 1;
    for (size_t n : splits) {
      Put(VolumeName(volume++), Bytes(all.begin() + static_cast<long>(at),
                                      all.begin() + static_cast<long>(at + n)));
      at += n;
    }
    Put(VolumeName(volume), Bytes(all.begin() + static_cast<long>(at), all.end()));
    Put("out", {});

    TestHost* host = host_ ? host_ : new TestHost;
    for (int i = 0; i < volume; ++i) host->PressContinue();
    std::string setName = Win("SET");
    uint32_t flags = 0;
    ResetMediaState();
    SaveSet s{};
    s.file = kInvalidFile;
    EXPECT_EQ(OpenVolume(nullptr, s, flags, 1, kPurposeRestore, setName.c_str()), 1u);
    ReadBuffered = 1;
    SrcReset();
    SaveSetSource source{nullptr, &flags, setName.c_str(), &s};
    FileHandle dst = FileOpen(Win("out").c_str(), outputReadOnly ? GENERIC_READ : GENERIC_WRITE, 0,
                              OPEN_EXISTING, 0);
    int64_t r = DictDecode(dst, storedSize, size, step, nullptr, source);
    if (after) {
      after->assign(behind.size(), 0);
      if (!behind.empty())
        EXPECT_EQ(SaveSetRead(kPurposeRestore, after->data(), static_cast<int32_t>(behind.size()), source),
                  static_cast<int32_t>(behind.size()));
    }
    if (!outputReadOnly) EXPECT_EQ(OutFlush(dst), 0);
    FileClose(dst);
    if (IsOpenFile(s.file)) FileClose(s.file);
    ReadBuffered = 0;
    if (!host_) delete host;
    *out = Get("out");
    return r;
  }

  // A save set held in the input buffer alone: every read past these bytes
  // finds no further volume.
  static void LoadMemorySaveSet(const Bytes& data) {
    ASSERT_LT(data.size(), static_cast<size_t>(kInputBufferSize));
    ReadBuffered = 1;
    SrcReset();
    std::memcpy(InputBuffer.buffer, data.data(), data.size());
    InputBuffer.count = static_cast<int32_t>(data.size());
    InputBuffer.pos = 0;
    InputBuffer.filled = 1;
    InputBuffer.lastFill = 1;
  }
  static SaveSetSource MemorySource() {
    static SaveSet s{};
    s.file = kInvalidFile;
    return SaveSetSource{nullptr, nullptr, "", &s};
  }

  static std::string VolumeName(int volume) {
    char name[16];
    std::snprintf(name, sizeof name, "SET.%03d", volume);
    return name;
  }

  std::string dir_;
  TestHost* host_ = nullptr;
};

}  // namespace dict_test
