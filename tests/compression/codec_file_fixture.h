// What the codec tests share: byte helpers, a temporary folder reached
// through the default drive Z: = /, encoding a source file into an output
// file, and decoding stored data laid out as save-set volumes.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "compression/check_code.h"
#include "compression/output_buffer.h"
#include "savesets/input_buffer.h"
#include "savesets/media_volume.h"
#include "savesets/save_set.h"
#include "savesets/save_set_reader.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_host.h"

namespace codec_test {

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

class CodecFileFixture : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = RootPath().string();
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
  static std::string VolumeName(int volume) {
    char name[16];
    std::snprintf(name, sizeof name, "SET.%03d", volume);
    return name;
  }

  // encode(source, output) runs on a file holding data; *out gets what it
  // wrote.
  template <class Encode>
  int64_t EncodeWith(Encode encode, const Bytes& data, Bytes* out, bool outputReadOnly) {
    Put("src", data);
    Put("packed", {});
    FileHandle src = FileOpen(Win("src").c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    FileHandle dst = FileOpen(Win("packed").c_str(), outputReadOnly ? GENERIC_READ : GENERIC_WRITE, 0,
                              OPEN_EXISTING, 0);
    EXPECT_TRUE(IsOpenFile(src));
    EXPECT_TRUE(IsOpenFile(dst));
    int64_t r = encode(src, dst);
    FileClose(src);
    FileClose(dst);
    *out = Get("packed");
    return r;
  }

  // Lays `all` out as the volumes SET.001, SET.002, ... split at the given
  // lengths (the rest in the last), opens volume 1 for a restore and runs
  // decode(output, source). The last `behindSize` bytes of `all` follow the
  // entry's data; *after (when given) gets what the next read delivers.
  template <class Decode>
  int64_t DecodeVolumesWith(Decode decode, const Bytes& all, const std::vector<size_t>& splits,
                            bool buffered, bool outputReadOnly, size_t behindSize, Bytes* after,
                            Bytes* out) {
    size_t at = 0;
    int volume = 1;
    for (size_t n : splits) {
      Put(VolumeName(volume++), Bytes(all.begin() + static_cast<long>(at),
                                      all.begin() + static_cast<long>(at + n)));
      at += n;
    }
    Put(VolumeName(volume), Bytes(all.begin() + static_cast<long>(at), all.end()));
    Put("out", {});

    std::unique_ptr<TestHost> own = host_ ? nullptr : std::make_unique<TestHost>();
    TestHost* host = host_ ? host_ : own.get();
    for (int i = 0; i < volume; ++i) host->PressContinue();
    std::string setName = Win("SET");
    uint32_t flags = 0;
    ResetMediaState();
    SaveSet s{};
    s.file = kInvalidFile;
    EXPECT_EQ(OpenVolume(nullptr, s, flags, 1, kPurposeRestore, setName.c_str()), 1u);
    ReadBuffered = buffered ? 1 : 0;
    SrcReset();
    SaveSetSource source{nullptr, &flags, setName.c_str(), &s};
    FileHandle dst = FileOpen(Win("out").c_str(), outputReadOnly ? GENERIC_READ : GENERIC_WRITE, 0,
                              OPEN_EXISTING, 0);
    int64_t r = decode(dst, source);
    if (after) {
      after->assign(behindSize, 0);
      if (behindSize != 0) {
        EXPECT_EQ(SaveSetRead(kPurposeRestore, after->data(), static_cast<int32_t>(behindSize), source),
                  static_cast<int32_t>(behindSize));
      }
    }
    if (!outputReadOnly) { EXPECT_EQ(OutFlush(dst), 0); }
    FileClose(dst);
    if (IsOpenFile(s.file)) FileClose(s.file);
    ReadBuffered = 0;
    *out = Get("out");
    return r;
  }

  std::string dir_;
  TestHost* host_ = nullptr;
};

}  // namespace codec_test
