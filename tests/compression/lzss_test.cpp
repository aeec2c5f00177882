/*
 * Checks an LZSS encoder and decoder against fixed streams, a reference implementation, and short
 * or damaged input. Data takes two routes that must agree: memory buffers, through
 * LzssEncodeBuffer and LzssDecodeBuffer, and files, through the fixture, where decoding reads from
 * save-set volumes. The global LzssEncoder and LzssDecoder are reused from test to test, so a run
 * must not depend on what the previous one left in them. After a decode through the volumes,
 * CheckCodeValue() gives the check code of the stored bytes, and the tests read it before they
 * start another decode. A TestHost records progress reports and message boxes and supplies the
 * answers.
 */
#include "compression/lzss.h"
#include "compression/lzss_memory.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compression/check_code.h"
#include "compression/output_buffer.h"
#include "savesets/input_buffer.h"
#include "savesets/media_volume.h"
#include "savesets/save_set.h"
#include "tests/compression/codec_file_fixture.h"
#include "tests/compression/lzss_reference.h"
#include "tests/compression/lzss_samples.h"
#include "tests/support/test_host.h"

namespace {

using codec_test::B;
using codec_test::Bytes;
using codec_test::CodeOf;
using codec_test::S;

// The helpers wrap the codec call in a lambda; the fixture supplies the file handles and collects
// the output in `out`. The result is a byte count, or a negative code: the tests expect -1 when
// reading or writing fails, -2 when the user stops an encoding and -3 when the user stops a
// decoding.
class LzssTest : public codec_test::CodecFileFixture {
 protected:
  // Encodes the file holding `data` as an entry of `listedSize` bytes.
  int64_t EncodeFile(const Bytes& data, uint32_t listedSize, Bytes* out, uint32_t step = 32768,
                     bool outputReadOnly = false) {
    return EncodeWith(
        [&](FileHandle src, FileHandle dst) { return LzssEncode(nullptr, src, listedSize, dst, step); },
        data, out, outputReadOnly);
  }
  // Lists the entry at its true length, so the source is neither padded nor cut.
  int64_t EncodeFile(const Bytes& data, Bytes* out) {
    return EncodeFile(data, static_cast<uint32_t>(data.size()), out);
  }

  // Decodes `stored` laid out as the volumes SET.001, SET.002, ... (split at
  // the given lengths, the rest in the last) through the save-set reader.
  int64_t DecodeVolumes(const Bytes& stored, uint32_t storedSize, uint32_t size, Bytes* out,
                        std::vector<size_t> splits = {}, uint32_t step = 16384, bool buffered = true) {
    // storedSize and size are the caller's claims and are not derived from `stored`, so a test can
    // announce more or fewer bytes than the volumes hold.
    return DecodeVolumesWith(
        [&](FileHandle dst, const SaveSetSource& source) {
          return LzssDecode(dst, storedSize, size, step, nullptr, source);
        },
        stored, splits, buffered, false, 0, nullptr, out);
  }
};

struct Vector {
  const char* what;
  Bytes source;
  Bytes encoded;
};

// A flag byte precedes each group of up to eight items, lowest bit first: 1 is a literal byte, 0 a
// two-byte match. A match holds the low eight bits of a ring position, then the position's high
// four bits and the length less 3. DC FF is thus position 0xFDC, length 15 + 3 = 18, in the ring's
// initial zero bytes. EE FC is position 0xFEE, where the first output byte goes, with length 12 +
// 3 = 15: after the literals "abc" it copies bytes that the same match is still producing.
const std::vector<Vector>& Vectors() {
  static const std::vector<Vector> v = {
      {"abc: three literals", S("abc"), B({0x07, 0x61, 0x62, 0x63})},
      {"18 zero bytes: one match against the zero ring", Bytes(18, 0), B({0x00, 0xDC, 0xFF})},
      {"20 zero bytes: the match, then two literals below the threshold", Bytes(20, 0),
       B({0x06, 0xDC, 0xFF, 0x00, 0x00})},
      {"abcabc...: a match overlapping its own output", S("abcabcabcabcabcabc"),
       B({0x07, 0x61, 0x62, 0x63, 0xEE, 0xFC})},
      {"eight literals fill one group exactly", S("abcdefgh"), B({0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'})},
      {"nine literals open a second group", S("abcdefghi"),
       B({0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x01, 'i'})},
  };
  return v;
}

// Runs each vector through the file route and the memory route, since both must give the same
// bytes and return the encoded length.
TEST_F(LzssTest, EncodesTheFormatsVectors) {
  TestHost host;
  for (const Vector& v : Vectors()) {
    Bytes out;
    EXPECT_EQ(EncodeFile(v.source, &out), static_cast<int64_t>(v.encoded.size())) << v.what;
    EXPECT_EQ(out, v.encoded) << v.what;
    Bytes mem;
    EXPECT_EQ(LzssEncodeBuffer(LzssEncoder, v.source.data(), static_cast<uint32_t>(v.source.size()), &mem),
              static_cast<int64_t>(v.encoded.size()));
    EXPECT_EQ(mem, v.encoded) << v.what;
  }
}

// The vectors are decoded as a single volume, because no splits are passed.
TEST_F(LzssTest, DecodesTheFormatsVectorsThroughTheSaveSet) {
  for (const Vector& v : Vectors()) {
    Bytes out;
    EXPECT_EQ(DecodeVolumes(v.encoded, static_cast<uint32_t>(v.encoded.size()),
                            static_cast<uint32_t>(v.source.size()), &out),
              static_cast<int64_t>(v.source.size()))
        << v.what;
    EXPECT_EQ(out, v.source) << v.what;
    // The check code covers the stored, encoded bytes, not the decoded ones.
    EXPECT_EQ(CheckCodeValue(), CodeOf(v.encoded)) << v.what;
  }
}

// `out` starts with old text, so an empty result shows that the output was replaced and not merely
// left alone.
TEST_F(LzssTest, EmptySourceGivesZeroAndWritesNothing) {
  TestHost host;
  Bytes out = S("old");
  EXPECT_EQ(EncodeFile({}, &out), 0);
  EXPECT_TRUE(out.empty());
  // A listed size of 0 reads nothing of a file that has bytes.
  EXPECT_EQ(EncodeFile(S("abc"), 0, &out), 0);
  EXPECT_TRUE(out.empty());
}

// A truncated stream is not an error for the decoder: it returns the count of bytes produced so
// far. An item cut in half yields nothing, so 01 'x' DC gives just "x" and the result 1.
TEST_F(LzssTest, DecoderEdgeCases) {
  struct Case {
    const char* what;
    Bytes stored;
    uint32_t storedSize;
    uint32_t size;
    int64_t result;
    Bytes output;
  };
  // storedSize limits the input and size limits the output, independently. In the last case two
  // stored bytes are the flag and 'a', so one byte comes out although size is 3. In the fifth, an
  // 18-byte match is cut to 5 bytes.
  const std::vector<Case> cases = {
      {"stored size 0 reads and writes nothing", B({0x07, 'a', 'b', 'c'}), 0, 3, 0, {}},
      {"a stream ending after the first byte of a match", B({0x00, 0xDC}), 2, 18, 0, {}},
      {"a literal, then the first byte of a match", B({0x01, 'x', 0xDC}), 3, 19, 1, S("x")},
      {"a lone flag byte", B({0x00}), 1, 0, 0, {}},
      {"output held to the entry's size", B({0x00, 0xDC, 0xFF}), 3, 5, 5, Bytes(5, 0)},
      {"size 0 with stored data", B({0x07, 'a', 'b', 'c'}), 4, 0, 0, {}},
      {"stored size below the data's length", B({0x07, 'a', 'b', 'c'}), 2, 3, 1, S("a")},
  };
  for (const Case& c : cases) {
    Bytes out;
    EXPECT_EQ(DecodeVolumes(c.stored, c.storedSize, c.size, &out), c.result) << c.what;
    EXPECT_EQ(out, c.output) << c.what;
    // The check code must cover storedSize bytes even where the output ends sooner, as with size
    // 0, where four stored bytes are counted and none is decoded.
    Bytes counted(c.stored.begin(), c.stored.begin() + c.storedSize);
    EXPECT_EQ(CheckCodeValue(), CodeOf(counted)) << c.what;

    // The memory decoder must agree on every case, and it hands its check code back through a
    // parameter instead of CheckCodeValue().
    Bytes mem;
    uint16_t code = 0;
    EXPECT_EQ(LzssDecodeBuffer(LzssDecoder, c.stored.data(), c.storedSize, c.size, &mem, &code), c.result)
        << c.what;
    EXPECT_EQ(mem, c.output) << c.what;
    EXPECT_EQ(code, CodeOf(counted)) << c.what;
  }
}

// The volume holds 4 bytes but 9 are announced. The four are enough for the complete output of 3
// bytes, yet the decoder still wants the remaining stored bytes, so the result is -1 while the
// finished output stays in the file.
TEST_F(LzssTest, StoredDataMissingFromTheSaveSetFails) {
  TestHost host;
  host_ = &host;
  Bytes out;
  // Volume 2 is asked for and the request cancelled (no action left).
  EXPECT_EQ(DecodeVolumes(B({0x07, 'a', 'b', 'c'}), 9, 3, &out), -1);
  EXPECT_EQ(out, S("abc"));
  EXPECT_EQ(host.MediaCalls().size(), 2u);
}

// Requires the same bytes as the reference, not just a stream that decodes correctly: a different
// choice among equally long matches already fails here.
TEST_F(LzssTest, MatchesTheReferenceOnLargeInputs) {
  lzss_reference::Encoder reference;
  const std::vector<std::pair<const char*, Bytes>> inputs = {
      {"text", lzss_samples::Text(3 << 20, 1)},
      {"binary", lzss_samples::Binary(2 << 20, 2)},
      {"runs", lzss_samples::Runs(2 << 20, 3)},
      {"random", lzss_samples::Random(1 << 20, 4)},
      {"mixed", lzss_samples::Mixed(6 << 20, 5)},
  };
  for (const auto& [what, data] : inputs) {
    Bytes expected = reference.Encode(data);
    Bytes got;
    ASSERT_EQ(LzssEncodeBuffer(LzssEncoder, data.data(), static_cast<uint32_t>(data.size()), &got),
              static_cast<int64_t>(expected.size()))
        << what;
    ASSERT_TRUE(got == expected) << what;
    // Decoding the reference's own output guards against a reference that is itself wrong.
    EXPECT_TRUE(lzss_reference::Decode(expected) == data) << what;
    Bytes back;
    uint16_t code = 0;
    ASSERT_EQ(LzssDecodeBuffer(LzssDecoder, got.data(), static_cast<uint32_t>(got.size()),
                               static_cast<uint32_t>(data.size()), &back, &code),
              static_cast<int64_t>(data.size()));
    EXPECT_TRUE(back == data) << what;
    EXPECT_EQ(code, CodeOf(got)) << what;
  }
}

// Inputs that drive the trees into their corner cases: strings equal in
// their first 8 or 16 bytes after the first (the comparison past the first
// word), full-length matches replacing nodes at every period below 18,
// sorted insertions that build long one-sided paths, the bytes on both
// sides of 0x80 (an ordering of signed bytes would differ), and copies of
// pieces of one passage, whose full-length matches are followed by strings
// that repeat, that break off at byte 17, or whose twin has been replaced
// or has left the window (the passage of 5000 bytes is longer than the
// ring), and starts that repeat the zero bytes before them.
TEST_F(LzssTest, MatchesTheReferenceWhereTheTreesAreAwkward) {
  lzss_reference::Encoder reference;
  // The fixed seed makes the inputs the same on each run. The blocks below draw from it in turn,
  // so adding or moving one changes the data of those after it.
  uint64_t seed = 77;
  // The mask picks the alphabet: 0xFF allows any byte, 0x01 only the values 0 and 1.
  auto noise = [&](size_t n, uint8_t mask) {
    Bytes v(n);
    for (auto& b : v) b = static_cast<uint8_t>(lzss_samples::NextRandom(seed) >> 24) & mask;
    return v;
  };
  std::vector<std::pair<std::string, Bytes>> inputs;
  {
    // A fixed 17-byte stem cut after 8 to 17 bytes, then one varying byte.
    const Bytes stem = noise(17, 0xFF);
    Bytes v;
    while (v.size() < 300000) {
      // The remainder is 0 to 9, so `keep` runs from 8 to 17, the full stem.
      const size_t keep = 8 + lzss_samples::NextRandom(seed) % 10;
      v.insert(v.end(), stem.begin(), stem.begin() + static_cast<long>(keep));
      v.push_back(static_cast<uint8_t>(lzss_samples::NextRandom(seed) >> 40));
    }
    inputs.emplace_back("a shared stem cut at bytes 8 to 17", v);
  }
  // 16 to 19 lie around the longest match of 18, and 4095 to 4097 around the ring size of 4096.
  // Whole units are appended until 200000 is reached, so period 4097 gives 49 units, or 200753
  // bytes.
  for (size_t period : {1, 2, 3, 7, 16, 17, 18, 19, 4095, 4096, 4097}) {
    const Bytes unit = noise(period, 0xFF);
    Bytes v;
    while (v.size() < 200000) v.insert(v.end(), unit.begin(), unit.end());
    inputs.emplace_back("period " + std::to_string(period), v);
  }
  for (bool ascending : {true, false}) {
    Bytes v;
    for (uint32_t k = 0; v.size() < 200000; ++k) {
      const uint32_t x = ascending ? k * 7 : 0xFFFFFFFFu - k * 7;
      // The high byte goes first, so that comparing the strings byte by byte orders them as the
      // numbers are ordered.
      for (int shift = 24; shift >= 0; shift -= 8) v.push_back(static_cast<uint8_t>(x >> shift));
    }
    inputs.emplace_back(ascending ? "ascending counter" : "descending counter", v);
  }
  {
    Bytes v = noise(200000, 0xFF);
    // Odd bytes become 0x7F or 0x80 and even ones 0x00 or 0x80, by their top bit: 0x03 gives 0x7F,
    // 0x83 and 0x82 give 0x80, and 0x02 gives 0x00.
    for (auto& b : v) b = (b & 1) ? static_cast<uint8_t>(0x7F + (b >> 7)) : static_cast<uint8_t>(b & 0x81);
    inputs.emplace_back("bytes around 0x80", v);
  }
  inputs.emplace_back("two-letter alphabet", noise(300000, 0x01));
  for (size_t zeros : {1, 17}) {
    // The strings before the start are zero bytes, inserted backwards.
    const Bytes unit = noise(16, 0xFF);
    Bytes v(zeros, 0);
    while (v.size() < 20000) v.insert(v.end(), unit.begin(), unit.end());
    inputs.emplace_back(std::to_string(zeros) + " zero bytes, then a period of 16", v);
  }
  for (size_t passage : {300, 5000}) {
    const Bytes from = noise(passage, 0xFF);
    Bytes v;
    while (v.size() < 300000) {
      // `at` is at most passage - 61 and the length below is 18 to 60, so a piece ends within the
      // passage. With 300 bytes, the furthest piece starts at 239 and ends before 299.
      const size_t at = lzss_samples::NextRandom(seed) % (passage - 60);
      const size_t n = 18 + lzss_samples::NextRandom(seed) % 43;
      v.insert(v.end(), from.begin() + static_cast<long>(at), from.begin() + static_cast<long>(at + n));
      if (lzss_samples::NextRandom(seed) % 4 == 0) v.push_back(static_cast<uint8_t>(lzss_samples::NextRandom(seed) >> 24));
    }
    inputs.emplace_back("pieces of a passage of " + std::to_string(passage), v);
  }
  // The file route is compared as well, because it refills its input in portions while the memory
  // route has the whole source at hand.
  for (const auto& [what, data] : inputs) {
    const Bytes expected = reference.Encode(data);
    Bytes got;
    ASSERT_EQ(LzssEncodeBuffer(LzssEncoder, data.data(), static_cast<uint32_t>(data.size()), &got),
              static_cast<int64_t>(expected.size()))
        << what;
    EXPECT_TRUE(got == expected) << what;
    Bytes fromFile;
    EXPECT_EQ(EncodeFile(data, &fromFile), static_cast<int64_t>(expected.size())) << what;
    EXPECT_TRUE(fromFile == expected) << what;
  }
}

// The encoder object is reused, so a ring or tree left over from the big input would show up as
// matches against bytes that the small source never contained.
TEST_F(LzssTest, ShortSourcesDoNotSeeThePreviousEncoding) {
  lzss_reference::Encoder reference;
  Bytes big = lzss_samples::Text(100000, 9);
  // Lengths 1 to 40 cover sources shorter than the 18-byte longest match, equal to it and beyond
  // twice its length.
  for (size_t n = 1; n <= 40; ++n) {
    Bytes junk;
    LzssEncodeBuffer(LzssEncoder, big.data(), static_cast<uint32_t>(big.size()), &junk);
    // Bytes that also occur near the end of the big input's ring.
    Bytes small(big.end() - static_cast<long>(n), big.end());
    Bytes got;
    LzssEncodeBuffer(LzssEncoder, small.data(), static_cast<uint32_t>(n), &got);
    EXPECT_EQ(got, reference.Encode(small)) << n;
    // Zero bytes may match the ring's initial content, so they show whether the ring was set back
    // to zero.
    Bytes zeros(n, 0);
    got.clear();
    LzssEncodeBuffer(LzssEncoder, zeros.data(), static_cast<uint32_t>(n), &got);
    EXPECT_EQ(got, reference.Encode(zeros)) << n;
  }
}

TEST_F(LzssTest, FileRoundTripAcrossBufferFillsAndVolumes) {
  TestHost host;
  host_ = &host;
  // Random bytes hardly compress, which keeps the packed stream long enough for the volume splits
  // below.
  Bytes data = lzss_samples::Random(1200000, 10);
  Bytes more = lzss_samples::Mixed(3 * 524288 + 1234, 11);
  data.insert(data.end(), more.begin(), more.end());
  Bytes packed;
  int64_t n = EncodeFile(data, &packed);
  ASSERT_EQ(n, static_cast<int64_t>(packed.size()));
  lzss_reference::Encoder reference;
  ASSERT_TRUE(packed == reference.Encode(data));
  // The three splits add up to 1148578 bytes; a longer stream is needed so that a fourth volume
  // holds the rest.
  ASSERT_GT(packed.size(), 100001u + 524288 + 524289);
  Bytes out;
  // Volume ends inside a fill, on a fill boundary and one byte after it.
  EXPECT_EQ(DecodeVolumes(packed, static_cast<uint32_t>(packed.size()), static_cast<uint32_t>(data.size()),
                          &out, {100001, 524288, 524289}),
            static_cast<int64_t>(data.size()));
  EXPECT_TRUE(out == data);
  EXPECT_EQ(CheckCodeValue(), CodeOf(packed));
}

// Passes `buffered` as false and splits the stream in half, so the decoder has to cross a volume
// end on this route too. The output and the check code must not differ.
TEST_F(LzssTest, DecodesTheSameReadingTheVolumesDirectly) {
  TestHost host;
  host_ = &host;
  Bytes data = lzss_samples::Mixed(200000, 21);
  Bytes packed;
  LzssEncodeBuffer(LzssEncoder, data.data(), static_cast<uint32_t>(data.size()), &packed);
  Bytes out;
  EXPECT_EQ(DecodeVolumes(packed, static_cast<uint32_t>(packed.size()), static_cast<uint32_t>(data.size()),
                          &out, {packed.size() / 2}, 16384, false),
            static_cast<int64_t>(data.size()));
  EXPECT_TRUE(out == data);
  EXPECT_EQ(CheckCodeValue(), CodeOf(packed));
}

// The listed size, not the file's length, decides how much is encoded, because the entry was
// listed before the file is read.
TEST_F(LzssTest, ReadsExactlyTheListedSize) {
  TestHost host;
  Bytes data = lzss_samples::Text(70000, 12);
  lzss_reference::Encoder reference;
  struct Case {
    const char* what;
    size_t fileLength;
    uint32_t listed;
    uint32_t padded;
  };
  const Case cases[] = {
      {"a source that shrank is padded with zero bytes", 50000, 70000, 20000},
      {"a source shorter than the first read", 10, 70000, 69990},
      {"a source that grew is read only to its listed size", 70000, 40000, 0},
  };
  for (const Case& c : cases) {
    Bytes file(data.begin(), data.begin() + static_cast<long>(c.fileLength));
    // Starting from zero bytes and copying the shorter of the two lengths builds both outcomes:
    // 50000 of 70000 leaves 20000 zeros at the end, and 70000 of 40000 leaves none.
    Bytes expected(c.listed, 0);
    std::copy_n(file.begin(), std::min<size_t>(file.size(), c.listed), expected.begin());
    Bytes packed;
    EXPECT_GT(EncodeFile(file, c.listed, &packed), 0) << c.what;
    EXPECT_EQ(packed, reference.Encode(expected)) << c.what;
    EXPECT_EQ(LzssEncoder.paddedBytes, c.padded) << c.what;
  }
}

// The twelve letters hold no match, so they make 12 literals and 2 flag bytes. Those 14 bytes stay
// buffered until the final flush, which is why the small source tests that path.
TEST_F(LzssTest, AFailedWriteGivesMinusOne) {
  TestHost host;
  Bytes out;
  // The final flush fails, and, for a large source, a group write.
  EXPECT_EQ(EncodeFile(S("abcdefghijkl"), 12, &out, 32768, true), -1);
  Bytes big = lzss_samples::Random(2 << 20, 13);
  EXPECT_EQ(EncodeFile(big, static_cast<uint32_t>(big.size()), &out, 32768, true), -1);
}

TEST_F(LzssTest, EncoderProgressAtStartEachStepAndEnd) {
  TestHost host;
  const uint32_t step = 32768;
  Bytes data = lzss_samples::Mixed(200000, 14);
  Bytes out;
  ASSERT_GT(EncodeFile(data, static_cast<uint32_t>(data.size()), &out, step), 0);
  auto p = host.Progress();
  const int32_t size = static_cast<int32_t>(data.size());
  // For 200000 bytes the rounded-up quotient is 7, less 1 gives the 6 marks from 32768 to 196608,
  // and the start and end reports make 8. Rounding up and subtracting 1 leaves out a mark that
  // equals the size.
  ASSERT_EQ(p.size(), 2 + (data.size() + step - 1) / step - 1);
  EXPECT_EQ(p.front().done, 0);
  EXPECT_EQ(p.back().done, size);
  for (size_t j = 1; j + 1 < p.size(); ++j) {
    // Reported at the first item after the read total passed the mark.
    EXPECT_GT(p[j].done, static_cast<int32_t>(j * step));
    EXPECT_LE(p[j].done, static_cast<int32_t>(j * step + 18));
  }
  for (const auto& c : p) {
    EXPECT_EQ(c.which, StatDialog::kSave);
    EXPECT_EQ(c.total, size);
  }
}

// The mark advances by one step per report and does not jump to the read total, so a total of 20
// is reported once for each item. The encoded length 5 is a flag byte, a two-byte match and two
// literals.
TEST_F(LzssTest, ProgressMovesOneStepPerItemHoweverFarTheReadGoes) {
  TestHost host;
  Bytes out;
  // Twenty zero bytes with a step of 1: the first item (the 18-byte match)
  // reads the last two bytes; each of the three items then reports once.
  ASSERT_EQ(EncodeFile(Bytes(20, 0), 20, &out, 1), 5);
  std::vector<int32_t> done;
  for (const auto& c : host.Progress()) done.push_back(c.done);
  EXPECT_EQ(done, (std::vector<int32_t>{0, 20, 20, 20, 20}));
}

TEST_F(LzssTest, DecoderProgressAtStartEachStepAndEnd) {
  TestHost host;
  host_ = &host;
  const uint32_t step = 16384;
  Bytes data = lzss_samples::Mixed(100000, 15);
  Bytes packed;
  LzssEncodeBuffer(LzssEncoder, data.data(), static_cast<uint32_t>(data.size()), &packed);
  // Drops whatever the host recorded so far, so that the counts below belong to the decoding
  // alone.
  host.ClearRecords();
  Bytes out;
  ASSERT_EQ(DecodeVolumes(packed, static_cast<uint32_t>(packed.size()), 100000, &out, {}, step), 100000);
  auto p = host.Progress();
  ASSERT_EQ(p.size(), 8u);  // 0, the marks 16384 ... 98304, the end
  EXPECT_EQ(p.front().done, 0);
  EXPECT_EQ(p.back().done, 100000);
  for (size_t j = 1; j + 1 < p.size(); ++j) {
    // The decoder reports on reaching the mark, hence "at least". An item adds at most 18 bytes to
    // a total that was below the mark, so the report stays under mark + 18.
    EXPECT_GE(p[j].done, static_cast<int32_t>(j * step));
    EXPECT_LT(p[j].done, static_cast<int32_t>(j * step + 18));
    EXPECT_EQ(p[j].which, StatDialog::kLoad);
    EXPECT_EQ(p[j].total, 100000);
  }
}

TEST_F(LzssTest, StopQuestionDuringEncoding) {
  Bytes data = lzss_samples::Text(300000, 16);
  lzss_reference::Encoder reference;
  const Bytes expected = reference.Encode(data);
  for (int answer : {IDYES, IDNO}) {
    SaveAbortRequest = 0;  // as a new status dialog does
    TestHost host;
    // The request is raised at the third progress report, the start report being the first, so the
    // question comes in the middle of the data.
    host.RaiseAbortAt(StatDialog::kSave, 3, TestHost::Call::kStatProgress);
    host.QueueBoxAnswer(answer);
    Bytes out;
    int64_t r = EncodeFile(data, static_cast<uint32_t>(data.size()), &out);
    ASSERT_EQ(host.Boxes().size(), 1u);
    EXPECT_EQ(host.Boxes()[0].text, msg(35));
    EXPECT_EQ(host.Boxes()[0].title, "Tallybox for Win32");
    EXPECT_EQ(host.Boxes()[0].style, MB_YESNO | MB_ICONQUESTION);
    auto p = host.Progress();
    // Yes ends the encoding with -2. No must leave no trace: the request is cleared, the Cancel
    // button is enabled again once, and the output equals that of an undisturbed run.
    if (answer == IDYES) {
      EXPECT_EQ(r, -2);
      EXPECT_EQ(p.size(), 3u);  // nothing after the question
      EXPECT_TRUE(out.empty());
    } else {
      EXPECT_EQ(r, static_cast<int64_t>(expected.size()));
      EXPECT_TRUE(out == expected);
      EXPECT_EQ(SaveAbortRequest.load(), 0);
      auto enable = host.EnableCancelCalls();
      ASSERT_EQ(enable.size(), 1u);
      EXPECT_EQ(enable[0], std::make_pair(StatDialog::kSave, 1));
      EXPECT_EQ(p.back().done, static_cast<int32_t>(data.size()));
    }
  }
}

TEST_F(LzssTest, StopQuestionDuringDecoding) {
  Bytes data = lzss_samples::Text(300000, 17);
  Bytes packed;
  LzssEncodeBuffer(LzssEncoder, data.data(), static_cast<uint32_t>(data.size()), &packed);
  for (int answer : {IDYES, IDNO}) {
    LoadAbortRequest = 0;
    TestHost host;
    host_ = &host;
    host.RaiseAbortAt(StatDialog::kLoad, 4, TestHost::Call::kStatProgress);
    host.QueueBoxAnswer(answer);
    Bytes out;
    int64_t r = DecodeVolumes(packed, static_cast<uint32_t>(packed.size()), static_cast<uint32_t>(data.size()),
                              &out);
    ASSERT_EQ(host.Boxes().size(), 1u);
    EXPECT_EQ(host.Boxes()[0].text, msg(111));
    EXPECT_EQ(host.Boxes()[0].style, MB_YESNO | MB_ICONQUESTION);
    // Here stopping gives -3, and what was already written must be a correct beginning of the
    // data.
    if (answer == IDYES) {
      EXPECT_EQ(r, -3);
      EXPECT_EQ(host.Progress().size(), 4u);
      EXPECT_LT(out.size(), data.size());
      EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));
    } else {
      EXPECT_EQ(r, static_cast<int64_t>(data.size()));
      EXPECT_TRUE(out == data);
      EXPECT_EQ(CheckCodeValue(), CodeOf(packed));
      EXPECT_EQ(LoadAbortRequest.load(), 0);
      auto enable = host.EnableCancelCalls();
      ASSERT_EQ(enable.size(), 1u);
      EXPECT_EQ(enable[0], std::make_pair(StatDialog::kLoad, 1));
    }
    // The host lives for one pass of the loop, so the fixture must not keep pointing at it.
    host_ = nullptr;
  }
}

// Any byte sequence is a decodable stream, so junk has to produce the same output as the reference
// instead of an error.
TEST_F(LzssTest, DamagedDataNeverOverrunsTheEntrysSize) {
  uint64_t seed = 99;
  for (int round = 0; round < 200; ++round) {
    Bytes junk = lzss_samples::Random(1 + lzss_samples::NextRandom(seed) % 5000, seed);
    uint32_t size = static_cast<uint32_t>(lzss_samples::NextRandom(seed) % 20000);
    Bytes out;
    uint16_t code = 0;
    int64_t r = LzssDecodeBuffer(LzssDecoder, junk.data(), static_cast<uint32_t>(junk.size()), size, &out, &code);
    Bytes expected = lzss_reference::Decode(junk);
    // The reference knows no size limit, so its output is cut to what the entry allows. If the
    // junk yields less than `size`, the shorter length is expected.
    if (expected.size() > size) expected.resize(size);
    EXPECT_EQ(r, static_cast<int64_t>(expected.size()));
    EXPECT_TRUE(out == expected);
    EXPECT_EQ(code, CodeOf(junk));
  }
}

}  // namespace
