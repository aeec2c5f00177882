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
#include "tests/compression/codec_file_fixture.h"
#include "tests/support/test_host.h"

namespace dict_test {

using codec_test::B;
using codec_test::Bytes;
using codec_test::CodeOf;
using codec_test::S;

class DictFixture : public codec_test::CodecFileFixture {
 protected:
  // Encodes a file holding `data` as an entry of `listedSize` bytes.
  int64_t EncodeFile(const Bytes& data, int64_t listedSize, Bytes* out, int32_t step = 32768,
                     bool outputReadOnly = false) {
    return EncodeWith(
        [&](FileHandle src, FileHandle dst) { return DictEncode(nullptr, src, listedSize, dst, step); },
        data, out, outputReadOnly);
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
    return DecodeVolumesWith(
        [&](FileHandle dst, const SaveSetSource& source) {
          return DictDecode(dst, storedSize, size, step, nullptr, source);
        },
        all, splits, true, outputReadOnly, behind.size(), after, out);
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

};

}  // namespace dict_test
