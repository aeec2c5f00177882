/*
 * Checks a dictionary encoder and decoder, whose streams mix plain bytes with codes for learnt
 * strings, against worked vectors, a reference encoder and round trips. Encoding and decoding are
 * driven both through files and a save set and through plain memory buffers, and the two routes
 * must agree on bytes and result. A non-negative result is a byte count, -1 a failure, and -2 or
 * -3 a Yes to the stop question while encoding or decoding. The file route leaves its traces in
 * shared globals (InputBuffer, OutputBuffer, BitReader, the check code, the abort requests), so
 * tests set these before a run and inspect them before the next.
 */
#include "compression/dict.h"
#include "compression/dict_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "compression/bit_stream.h"
#include "compression/dict_state.h"
#include "tests/compression/dict_fixture.h"
#include "tests/compression/dict_reference.h"
#include "tests/compression/lzss_samples.h"

namespace {

using namespace dict_test;
using DictTest = DictFixture;

// One worked example, used in both directions: encoding source must give encoded bit for bit, and
// decoding encoded must give source back. The text in what names the failing example through
// SCOPED_TRACE.
struct Vector {
  const char* what;
  Bytes source;
  Bytes encoded;
};

// Built on the first call and kept until the program ends, so references into it stay valid. The
// order matters: the test on unneeded stored bytes picks the abcabcabc entry by index 3.
const std::vector<Vector>& Vectors() {
  // The last vector in bits: a, b and c take 9 bits each and teach 256 = ab and 257 = bc. Then 1
  // 00 is code 256 in two bits, which teaches 258 = ca and 259 = cab; 1 011 is code 259 in three
  // bits; 0 and c end it. That makes 27 + 3 + 4 + 9 = 43 bits, and five zero bits fill the sixth
  // byte.
  static const std::vector<Vector> v = {
      {"a alone: flag 0, the byte, the completed last byte", S("a"), B({0x30, 0x80})},
      {"ab: two literals", S("ab"), B({0x30, 0x98, 0x80})},
      {"aaaa: a, a, then code 256 in one bit", S("aaaa"), B({0x30, 0x98, 0x60})},
      {"abcabcabc: ab in 2 bits, cab (learnt from c + every prefix of ab) in 3 bits, c",
       S("abcabcabc"), B({0x30, 0x98, 0x8C, 0x72, 0xCC, 0x60})},
  };
  return v;
}

// A started state on the heap. Written as *FreshState() in an argument list, the temporary owner
// lives until the whole call expression ends, so the state outlasts the call that uses it.
std::unique_ptr<DictState> FreshState() {
  auto d = std::make_unique<DictState>();
  DictStart(*d);
  return d;
}

// Scans every node of the dictionary as the last encode or decode left it, so call it before the
// state is used again. With no longer string it gives 0.
int LongestString(const DictState& d) {
  int longest = 0;
  for (int c = 0; c < kDictCodes; ++c) longest = std::max<int>(longest, d.node[c].length);
  return longest;
}

// Encodes through a state of its own, so no earlier test can influence the bytes. The length is
// narrowed to 32 bits, so inputs must stay below 4 GiB. The returned count must match what was put
// into the empty output.
Bytes EncodeBuffer(const Bytes& in) {
  auto d = FreshState();
  Bytes out;
  const int64_t n = DictEncodeBuffer(*d, in.data(), static_cast<uint32_t>(in.size()), &out);
  EXPECT_EQ(n, static_cast<int64_t>(out.size()));
  return out;
}

// Three independent results are held against each vector: the file route, the buffer route and the
// reference encoder. Checking the reference here matters because the large-input tests rely on it
// instead of on written-out bytes.
TEST_F(DictTest, EncodesTheMethodsVectors) {
  TestHost host;
  for (const Vector& v : Vectors()) {
    SCOPED_TRACE(v.what);
    Bytes out;
    const int64_t n = EncodeFile(v.source, &out);
    EXPECT_EQ(n, static_cast<int64_t>(v.encoded.size()));
    EXPECT_EQ(out, v.encoded);
    EXPECT_EQ(EncodeBuffer(v.source), v.encoded);
    EXPECT_EQ(dict_reference::Encode(v.source), v.encoded);
  }
}

TEST_F(DictTest, DecodesTheMethodsVectorsThroughTheSaveSet) {
  for (const Vector& v : Vectors()) {
    SCOPED_TRACE(v.what);
    Bytes out;
    // Two bytes that follow the entry in the save set. If the decoder took one byte too many or
    // too few, after would not equal them.
    const Bytes behind = B({0xC3, 0x5A});
    Bytes after;
    EXPECT_EQ(DecodeVolumes(v.encoded, static_cast<int64_t>(v.encoded.size()),
                            static_cast<int64_t>(v.source.size()), &out, {}, 16384, behind, &after),
              static_cast<int64_t>(v.source.size()));
    EXPECT_EQ(out, v.source);
    // The check code runs over the stored, packed bytes, not over the decoded ones.
    EXPECT_EQ(CheckCodeValue(), CodeOf(v.encoded));
    EXPECT_EQ(after, behind);  // the stored check code would be read next
  }
}

TEST_F(DictTest, EmptySourceGivesZeroAndReadsNothing) {
  TestHost host;
  Put("src", S("never read"));
  Put("packed", {});
  FileHandle src = FileOpen(Win("src").c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
  FileHandle dst = FileOpen(Win("packed").c_str(), GENERIC_WRITE, 0, OPEN_EXISTING, 0);
  // Marks the input buffer with values a run would disturb. The encoder must return for size 0
  // before it touches the buffer, so pos still being 3 afterwards shows that nothing was prepared.
  InputBuffer.filled = 1;
  InputBuffer.pos = 3;
  InputBuffer.count = 7;
  EXPECT_EQ(DictEncode(nullptr, src, 0, dst, 32768), 0);
  EXPECT_EQ(FileTell(src), 0);
  EXPECT_EQ(InputBuffer.pos, 3);  // not even reset
  EXPECT_TRUE(host.Progress().empty());
  FileClose(src);
  FileClose(dst);
  EXPECT_TRUE(Get("packed").empty());
  // Null for both data and output is allowed here since a size of 0 ends the call before either is
  // needed.
  EXPECT_EQ(DictEncodeBuffer(*FreshState(), nullptr, 0, nullptr), 0);
}

TEST_F(DictTest, NothingStoredDecodesToNothingWithoutReading) {
  TestHost host;
  Put("out", {});
  FileHandle dst = FileOpen(Win("out").c_str(), GENERIC_WRITE, 0, OPEN_EXISTING, 0);
  LoadMemorySaveSet(B({0x30, 0x80}));
  // A negative stored size counts as nothing stored, just like 0, although one decoded byte is
  // asked for and a readable stream is waiting.
  for (int64_t stored : {0, -5}) {
    // Leaves a used check code and a part-filled output buffer behind, so that the zeros expected
    // below can come only from the decoder's own reset.
    CheckCodeUpdate(0x55);
    OutputBuffer.fill = 9;
    EXPECT_EQ(DictDecode(dst, stored, 1, 16384, nullptr, MemorySource()), 0);
    EXPECT_EQ(CheckCodeValue(), 0x0000);  // reset, nothing added
    EXPECT_EQ(OutputBuffer.fill, 0);
    EXPECT_EQ(InputBuffer.pos, 0);
  }
  FileClose(dst);
  EXPECT_TRUE(Get("out").empty());
}

TEST_F(DictTest, SizeZeroWithStoredBytesWritesNothingButKeepsTheStreamInStep) {
  Bytes out, after;
  // No decoded byte is wanted, yet all three stored bytes must be taken and counted in the check
  // code. Otherwise the next read would start inside this entry and find 0x30 instead of 0xAB.
  const Bytes stored = B({0x30, 0x80, 0x11});
  EXPECT_EQ(DecodeVolumes(stored, 3, 0, &out, {}, 16384, B({0xAB, 0xCD}), &after), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(CheckCodeValue(), CodeOf(stored));
  EXPECT_EQ(after, B({0xAB, 0xCD}));
}

TEST_F(DictTest, StoredBytesTheCodesDoNotNeedAreCheckedAndPassedOver) {
  const Vector& v = Vectors()[3];
  Bytes stored = v.encoded;
  // Nine decoded bytes need just the first six stored ones. These two extra bytes still belong to
  // the entry: they enter the check code and are skipped, so 0xEE is the next byte read.
  stored.push_back(0x77);
  stored.push_back(0x01);
  Bytes out, after;
  EXPECT_EQ(DecodeVolumes(stored, static_cast<int64_t>(stored.size()),
                          static_cast<int64_t>(v.source.size()), &out, {2}, 16384, B({0xEE, 0xFF}), &after),
            static_cast<int64_t>(v.source.size()));
  EXPECT_EQ(out, v.source);
  EXPECT_EQ(CheckCodeValue(), CodeOf(stored));
  EXPECT_EQ(after, B({0xEE, 0xFF}));
}

// Strings that repeat themselves at short distances: the learning after a
// code then makes strings that hang from the code after it.
Bytes TwoLetters(size_t n, uint64_t seed) {
  Bytes out(n);
  for (auto& b : out) b = static_cast<uint8_t>('a' + (lzss_samples::NextRandom(seed) >> 40) % 2);
  return out;
}
// Appends whole units and cuts the surplus: "aab" with n = 4 grows to aabaab and is cut to aaba.
// The unit must not be empty when n is above 0, or the loop would not end.
Bytes Repeated(const char* unit, size_t n) {
  Bytes out;
  while (out.size() < n) out.insert(out.end(), unit, unit + std::strlen(unit));
  out.resize(n);
  return out;
}
// Each word is the previous one followed by the one before it: a, ab, aba, abaab, abaababa. For n
// = 6 the loop stops at the eight-letter word and cuts it to abaaba. The result has no fixed
// period, yet repeats itself at many distances.
Bytes FibonacciWord(size_t n) {
  Bytes a = S("a"), b = S("ab");
  while (b.size() < n) {
    Bytes next = b;
    next.insert(next.end(), a.begin(), a.end());
    // The old b has to move into a before next replaces it; the other order would lose the shorter
    // word that the next round appends.
    a = std::move(b);
    b = std::move(next);
  }
  b.resize(n);
  return b;
}

// Each sample is encoded and compared with the reference, then decoded from those bytes and
// compared with the source. The patterned samples stress the learning of strings, the random one
// the plain bytes.
TEST_F(DictTest, MatchesTheReferenceOnLargeInputs) {
  struct Sample {
    const char* what;
    Bytes data;
  };
  const std::vector<Sample> samples = {
      {"two letters at random", TwoLetters(1 << 18, 16)},
      {"period two", Repeated("ab", 1 << 18)},
      {"period three", Repeated("aab", 1 << 18)},
      {"fibonacci word", FibonacciWord(1 << 18)},
      {"text", lzss_samples::Text(1 << 20, 11)},
      {"binary", lzss_samples::Binary(1 << 20, 12)},
      {"runs", lzss_samples::Runs(1 << 20, 13)},
      {"random", lzss_samples::Random(1 << 19, 14)},
      {"mixed", lzss_samples::Mixed(2 << 20, 15)},
      {"one long run", Bytes(1 << 20, 0x20)},
  };
  // One state serves all samples, encoding and decoding in turn. Each call therefore has to start
  // from an empty dictionary by itself, or the second sample would already differ from the
  // reference.
  auto d = FreshState();
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.what);
    const Bytes expected = dict_reference::Encode(s.data);
    Bytes out;
    ASSERT_EQ(DictEncodeBuffer(*d, s.data.data(), static_cast<uint32_t>(s.data.size()), &out),
              static_cast<int64_t>(expected.size()));
    ASSERT_TRUE(out == expected);
    Bytes back;
    uint16_t check = 0;
    ASSERT_EQ(DictDecodeBuffer(*d, out.data(), static_cast<uint32_t>(out.size()),
                               static_cast<uint32_t>(s.data.size()), &back, &check),
              static_cast<int64_t>(s.data.size()));
    EXPECT_TRUE(back == s.data);
    EXPECT_EQ(check, CodeOf(out));
    // At this point the nodes are those the decoder built, since it ran last on this state.
    for (int c = 0; c < kDictCodes; ++c) ASSERT_LE(d->node[c].length, kDictLongest);
  }
}

TEST_F(DictTest, FileRoundTripAcrossBufferFillsAndVolumes) {
  TestHost host;
  // More than one input-buffer fill on both sides, split over three volumes.
  const Bytes data = lzss_samples::Mixed(1500000, 21);
  Bytes packed;
  const int64_t n = EncodeFile(data, &packed);
  ASSERT_EQ(n, static_cast<int64_t>(packed.size()));
  EXPECT_TRUE(packed == EncodeBuffer(data));
  // Guards the test's purpose: if the packed data fitted into one input buffer, decoding would not
  // have to refill it and that path would go unchecked.
  ASSERT_GT(packed.size(), static_cast<size_t>(kInputBufferSize));
  Bytes out;
  EXPECT_EQ(DecodeVolumes(packed, n, static_cast<int64_t>(data.size()), &out, {100001, 600000}),
            static_cast<int64_t>(data.size()));
  EXPECT_TRUE(out == data);
  EXPECT_EQ(CheckCodeValue(), CodeOf(packed));
  // The same input again gives the same bytes: nothing is carried over.
  Bytes again;
  // A different entry goes in between, so that leftovers in the shared buffers or the dictionary
  // would show up as changed bytes in the second run over data.
  EncodeFile(S("something else entirely"), &again);
  EncodeFile(data, &again);
  EXPECT_TRUE(again == packed);
}

TEST_F(DictTest, StringsNeverGrowBeyondOneHundredBytes) {
  const Bytes zeros(300000, 0);
  auto d = FreshState();
  Bytes packed;
  DictEncodeBuffer(*d, zeros.data(), static_cast<uint32_t>(zeros.size()), &packed);
  int longest = LongestString(*d);
  // Equality tests both sides: a long run must really reach the limit, and no string may pass it.
  // A mere upper bound would also hold if the strings stayed short.
  EXPECT_EQ(longest, kDictLongest);
  EXPECT_TRUE(packed == dict_reference::Encode(zeros));
  Bytes back;
  EXPECT_EQ(DictDecodeBuffer(*d, packed.data(), static_cast<uint32_t>(packed.size()),
                             static_cast<uint32_t>(zeros.size()), &back, nullptr),
            static_cast<int64_t>(zeros.size()));
  EXPECT_TRUE(back == zeros);
  // Measured a second time because the state now holds the decoder's dictionary, which has to keep
  // to the same limit or later codes would mean different strings.
  longest = LongestString(*d);
  EXPECT_EQ(longest, kDictLongest);
}

TEST_F(DictTest, ReadsExactlyTheListedSize) {
  TestHost host;
  const Bytes data = lzss_samples::Text(70000, 5);
  struct Case {
    const char* what;
    int64_t listed;
    int64_t zeroFilled;
  };
  for (const Case& c : {Case{"the source shrank: zero bytes stand in", 70000 + 70123, 70123},
                        Case{"the source grew: its tail is not read", 69000, 0},
                        Case{"as listed", 70000, 0}}) {
    SCOPED_TRACE(c.what);
    // Builds what the encoder should have seen. For 140123 listed bytes the minimum keeps the copy
    // inside the 70000 present, and the resize adds 70123 zeros; for 69000 the copy is already cut
    // and the resize changes nothing.
    Bytes expectSource(data.begin(), data.begin() + std::min<int64_t>(c.listed, 70000));
    expectSource.resize(static_cast<size_t>(c.listed), 0);
    Bytes out;
    const int64_t n = EncodeFile(data, c.listed, &out);
    EXPECT_EQ(n, static_cast<int64_t>(out.size()));
    EXPECT_TRUE(out == dict_reference::Encode(expectSource));
    // The count belongs to one run: the second case expects 0 right after the first one counted
    // 70123.
    EXPECT_EQ(DictSource.zeroFilled, c.zeroFilled);
    Bytes back;
    EXPECT_EQ(DecodeVolumes(out, static_cast<int64_t>(out.size()), c.listed, &back), c.listed);
    EXPECT_TRUE(back == expectSource);
  }
}

TEST_F(DictTest, AFailedWriteGivesMinusOne) {
  TestHost host;
  Bytes out;
  // A small output fails at the closing flush, a large one inside the stream.
  EXPECT_EQ(EncodeFile(S("abcabcabc"), 9, &out, 32768, true), -1);
  const Bytes big = lzss_samples::Random(700000, 3);
  EXPECT_EQ(EncodeFile(big, static_cast<int64_t>(big.size()), &out, 32768, true), -1);
  // The decoder gets a large and a small entry as well, 700000 bytes and 3, so a failed write has
  // to surface whether the output is much or little.
  const Bytes packed = EncodeBuffer(big);
  EXPECT_EQ(DecodeVolumes(packed, static_cast<int64_t>(packed.size()), static_cast<int64_t>(big.size()),
                          &out, {}, 16384, {}, nullptr, true),
            -1);
  const Bytes small = EncodeBuffer(S("abc"));
  EXPECT_EQ(DecodeVolumes(small, static_cast<int64_t>(small.size()), 3, &out, {}, 16384, {}, nullptr, true),
            -1);
}

// Reports of one dialog as (done, total) pairs.
std::vector<std::pair<int32_t, int32_t>> ReportsOf(const TestHost& host, StatDialog which) {
  std::vector<std::pair<int32_t, int32_t>> r;
  for (const auto& p : host.Progress())
    if (p.which == which) r.push_back({p.done, p.total});
  return r;
}

TEST_F(DictTest, EncoderProgressAtStartEachStepAndEnd) {
  TestHost host;
  const Bytes data = lzss_samples::Text(10500, 8);
  const int32_t step = 1000;
  Bytes out;
  EncodeFile(data, static_cast<int64_t>(data.size()), &out, step);
  auto r = ReportsOf(host, StatDialog::kSave);
  // The two extra reports are the opening 0 and the final total; 10500 bytes pass ten marks of
  // 1000.
  ASSERT_EQ(r.size(), 12u);  // 0, one per step passed (1000 ... 10000), the end
  EXPECT_EQ(r.front(), std::make_pair(0, 10500));
  EXPECT_EQ(r.back(), std::make_pair(10500, 10500));
  for (size_t k = 1; k + 1 < r.size(); ++k) {
    // Reported by the code whose bytes passed the mark k * step.
    EXPECT_GT(r[k].first, static_cast<int32_t>(k) * step);
    // Before the reporting code, the count was at most the mark; one code adds at most
    // kDictLongest bytes, which bounds the overshoot.
    EXPECT_LE(r[k].first, static_cast<int32_t>(k) * step + kDictLongest);
    EXPECT_EQ(r[k].second, 10500);
  }
}

TEST_F(DictTest, DecoderProgressAtEachStepAndEnd) {
  TestHost host;
  const Bytes data = lzss_samples::Text(10000, 9);
  const Bytes packed = EncodeBuffer(data);
  // Lends the local host to the fixture for the decode. It is taken back right after the call, as
  // the pointer would otherwise outlive the object.
  host_ = &host;
  Bytes out;
  DecodeVolumes(packed, static_cast<int64_t>(packed.size()), 10000, &out, {}, 1000);
  host_ = nullptr;
  auto r = ReportsOf(host, StatDialog::kLoad);
  ASSERT_EQ(r.size(), 11u);  // one per step reached (1000 ... 10000), the end
  for (size_t k = 0; k + 1 < r.size(); ++k) {
    const int32_t mark = static_cast<int32_t>(k + 1) * 1000;
    EXPECT_GE(r[k].first, mark);
    // Strictly below, unlike the encoder's bound: the decoder reports on reaching a mark, so the
    // count before the code was at least one byte short of it. The tenth mark is the full size
    // itself, hence 10000 is reported twice.
    EXPECT_LT(r[k].first, mark + kDictLongest);
  }
  EXPECT_EQ(r.back(), std::make_pair(10000, 10000));
}

// An entry of 2 GiB or more: both counts are halved, never shown negative.
TEST_F(DictTest, DecoderProgressOfThreeGiBIsHalvedNotNegative) {
  TestHost host;
  const Bytes data = lzss_samples::Text(10000, 9);
  const Bytes packed = EncodeBuffer(data);
  // 3221225472 does not fit into a signed 32-bit count, but its half, 1610612736, does.
  const int64_t size = int64_t{3} << 30;
  host_ = &host;
  Bytes out;
  // The stored data end long before 3 GiB are written.
  EXPECT_EQ(DecodeVolumes(packed, static_cast<int64_t>(packed.size()), size, &out, {}, 1000), -1);
  host_ = nullptr;
  auto r = ReportsOf(host, StatDialog::kLoad);
  ASSERT_EQ(r.size(), 10u);  // one per step reached (1000 ... 10000)
  for (size_t k = 0; k < r.size(); ++k) {
    EXPECT_EQ(r[k].second, static_cast<int32_t>(size >> 1));
    // The steps still count real bytes, and only the reported values are halved: reaching 1000
    // shows as about 500. There is no closing report, because the decode fails after the tenth
    // mark.
    EXPECT_GE(r[k].first, static_cast<int32_t>(k + 1) * 500);
    EXPECT_LT(r[k].first, static_cast<int32_t>(k + 1) * 500 + kDictLongest);
  }
}

TEST_F(DictTest, StopQuestionDuringEncoding) {
  const Bytes data = lzss_samples::Text(200000, 4);
  const Bytes expected = EncodeBuffer(data);
  for (int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    SaveAbortRequest = 0;  // as the status dialog leaves it when it opens
    TestHost host;
    // Raises the request during the third progress report. The encoder has to notice it there, ask
    // once, and act on the queued answer.
    host.RaiseAbortAt(StatDialog::kSave, 3, TestHost::Call::kStatProgress);
    host.QueueBoxAnswer(answer);
    Bytes out;
    const int64_t r = EncodeFile(data, static_cast<int64_t>(data.size()), &out, 16384);
    ASSERT_EQ(host.Boxes().size(), 1u);
    EXPECT_EQ(host.Boxes()[0].text, msg(35));
    EXPECT_EQ(host.Boxes()[0].title, "Tallybox for Win32");
    EXPECT_EQ(host.Boxes()[0].style, MB_YESNO | MB_ICONQUESTION);
    auto p = ReportsOf(host, StatDialog::kSave);
    if (answer == IDYES) {
      EXPECT_EQ(r, -2);
      EXPECT_EQ(p.size(), 3u);  // asked right after the third report
      // After Yes the output is a part of the stream, not a finished one.
      EXPECT_LT(out.size(), expected.size());
    } else {
      EXPECT_EQ(r, static_cast<int64_t>(expected.size()));
      EXPECT_TRUE(out == expected);  // went on exactly where it was
      EXPECT_EQ(SaveAbortRequest.load(), 0);
      auto enable = host.EnableCancelCalls();
      // After No there is exactly one call, which enables the Cancel button again so that a later
      // stop remains possible.
      ASSERT_EQ(enable.size(), 1u);
      EXPECT_EQ(enable[0], std::make_pair(StatDialog::kSave, 1));
      EXPECT_EQ(p.back(), std::make_pair(200000, 200000));
    }
  }
}

TEST_F(DictTest, StopQuestionDuringDecoding) {
  const Bytes data = lzss_samples::Binary(200000, 6);
  const Bytes packed = EncodeBuffer(data);
  for (int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    // Cleared for each answer, since a request still standing from the round before would bring up
    // the question too early.
    LoadAbortRequest = 0;
    TestHost host;
    host.RaiseAbortAt(StatDialog::kLoad, 4, TestHost::Call::kStatProgress);
    host.QueueBoxAnswer(answer);
    host_ = &host;
    Bytes out;
    const int64_t r = DecodeVolumes(packed, static_cast<int64_t>(packed.size()), 200000, &out);
    host_ = nullptr;
    ASSERT_EQ(host.Boxes().size(), 1u);
    EXPECT_EQ(host.Boxes()[0].text, msg(111));
    EXPECT_EQ(host.Boxes()[0].style, MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
      // Stopping a decode has its own value, -3, where a stopped encode gives -2; callers can tell
      // both from the -1 of a failure.
      EXPECT_EQ(r, -3);
      EXPECT_EQ(ReportsOf(host, StatDialog::kLoad).size(), 4u);
      EXPECT_LT(out.size(), data.size());
    } else {
      EXPECT_EQ(r, 200000);
      EXPECT_TRUE(out == data);
      EXPECT_EQ(LoadAbortRequest.load(), 0);
      auto enable = host.EnableCancelCalls();
      ASSERT_EQ(enable.size(), 1u);
      EXPECT_EQ(enable[0], std::make_pair(StatDialog::kLoad, 1));
    }
  }
}

TEST_F(DictTest, AnUndefinedCodeEndsDecodingBeforeAnythingOfItIsWritten) {
  // a (flag 0, 0x61), then flag 1 and code 256 in one bit while only codes
  // below 256 exist: 0 01100001 1 0 -> 30 C0.
  struct Case {
    const char* what;
    Bytes stored;
    Bytes written;
  };
  const std::vector<Case> cases = {
      {"code 256 before anything is learnt", B({0x30, 0xC0}), S("a")},
      // a, b (learns 256 = ab), then code 257 in 1 bit... width is 1 with
      // one string learnt, so 1 1 means 257: not yet defined.
      {"code 257 with only 256 learnt", B({0x30, 0x98, 0xB0}), S("ab")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadMemorySaveSet(c.stored);
    Put("out", {});
    FileHandle dst = FileOpen(Win("out").c_str(), GENERIC_WRITE, 0, OPEN_EXISTING, 0);
    // Asks for 50 bytes, far more than the valid codes give, so that decoding cannot end by size
    // before it meets the undefined code.
    EXPECT_EQ(DictDecode(dst, static_cast<int64_t>(c.stored.size()), 50, 16384, nullptr, MemorySource()), -1);
    // Read from the output buffer, where the few bytes decoded before the failure still lie, and
    // not from the file. This must happen before another run resets the buffer.
    EXPECT_EQ(Bytes(OutputBuffer.buffer, OutputBuffer.buffer + OutputBuffer.fill), c.written);
    FileClose(dst);
    Bytes out;
    EXPECT_EQ(DictDecodeBuffer(*FreshState(), c.stored.data(), static_cast<uint32_t>(c.stored.size()), 50,
                               &out, nullptr),
              -1);
    EXPECT_EQ(out, c.written);
  }
}

// Two limits can end the reading, the entry's stored size and the save set itself, and each is
// tried alone. In the first part twelve more bytes follow the shortened entry, so a decoder that
// read past its stored size would find data instead of failing.
TEST_F(DictTest, StoredDataThatEndTooEarlyFail) {
  const Bytes data = lzss_samples::Text(5000, 2);
  const Bytes packed = EncodeBuffer(data);
  Bytes out;
  // The stored size ends the reading, though the save set goes on.
  EXPECT_EQ(DecodeVolumes(packed, static_cast<int64_t>(packed.size()) - 10, 5000, &out, {}, 16384,
                          B({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})),
            -1);
  // The save set itself ends (no further volume).
  TestHost host;
  LoadMemorySaveSet(Bytes(packed.begin(), packed.end() - 10));
  Put("out", {});
  FileHandle dst = FileOpen(Win("out").c_str(), GENERIC_WRITE, 0, OPEN_EXISTING, 0);
  // Promises the full stored size although ten bytes are gone from the save set.
  EXPECT_EQ(DictDecode(dst, static_cast<int64_t>(packed.size()), 5000, 16384, nullptr, MemorySource()), -1);
  FileClose(dst);
}

// Even rounds decode random bytes, odd rounds a damaged copy of a valid stream. Either outcome is
// allowed, but a success must deliver exactly the size asked for with a check code over all stored
// bytes, and a failure must be -1 with no more than that size written.
TEST_F(DictTest, DamagedDataNeverOverrunsTheEntrysSize) {
  TestHost host;
  uint64_t seed = 99;
  const Bytes good = EncodeBuffer(lzss_samples::Mixed(60000, 77));
  for (int round = 0; round < 300; ++round) {
    Bytes stored;
    if (round % 2 == 0) {
      stored = lzss_samples::Random(1 + lzss_samples::NextRandom(seed) % 3000, lzss_samples::NextRandom(seed));
    } else {
      stored = good;  // a valid stream with a few bytes damaged
      for (int k = 0; k < 4; ++k)
        stored[lzss_samples::NextRandom(seed) % stored.size()] ^= static_cast<uint8_t>(1 + round);
    }
    // Ranges from 0 to 69999 and so is mostly unrelated to the 60000 bytes behind the valid
    // stream: decoding may be cut short or run out of codes.
    const uint32_t size = static_cast<uint32_t>(lzss_samples::NextRandom(seed) % 70000);
    Bytes out;
    uint16_t check = 0;
    const int64_t r = DictDecodeBuffer(*FreshState(), stored.data(), static_cast<uint32_t>(stored.size()), size,
                                       &out, &check);
    ASSERT_LE(out.size(), size);
    if (r >= 0) {
      EXPECT_EQ(r, static_cast<int64_t>(size));
      EXPECT_EQ(out.size(), size);
      EXPECT_EQ(check, CodeOf(stored));
    } else {
      EXPECT_EQ(r, -1);
    }
    if (round % 50 == 0) {  // the save-set path gives the same answer and bytes
      Bytes fileOut;
      EXPECT_EQ(DecodeVolumes(stored, static_cast<int64_t>(stored.size()), size, &fileOut), r);
      if (r >= 0) { EXPECT_TRUE(fileOut == out); }
    }
  }
}

// The save-set reader takes stored bytes ahead of the codes; the memory
// reader takes each byte only when a code needs it. On a damaged stream both
// must end alike: the same result and bytes written, and after an undefined
// code the same check code and the stream just behind that code's last bit.
TEST_F(DictTest, ReadingAheadEndsDamagedStreamsWhereTheCodesEnd) {
  TestHost host;
  uint64_t seed = 5;
  const Bytes data = lzss_samples::Mixed(300000, 12);
  const Bytes good = EncodeBuffer(data);
  // With the whole stream in a single buffer fill, InputBuffer.pos is also the offset within the
  // stream, which the checks below depend on.
  ASSERT_LT(good.size(), static_cast<size_t>(kInputBufferSize));
  int undefined = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    Bytes stored = good;
    // Keeps the damage at least 1000 bytes from either end. Thus at + 1 is a valid index, and
    // resizing to at + 40 below does shorten the stream.
    const size_t at = 1000 + lzss_samples::NextRandom(seed) % (good.size() - 2000);
    stored[at] ^= static_cast<uint8_t>(0xFF);
    stored[at + 1] ^= static_cast<uint8_t>(0xFF);
    if (round % 3 == 0) stored.resize(at + 40);  // and the stored data end soon after
    const uint32_t size = static_cast<uint32_t>(data.size());
    Bytes memoryOut;
    uint16_t memoryCheck = 0;
    const int64_t r = DictDecodeBuffer(*FreshState(), stored.data(), static_cast<uint32_t>(stored.size()), size,
                                       &memoryOut, &memoryCheck);
    LoadMemorySaveSet(stored);
    Put("out", {});
    FileHandle dst = FileOpen(Win("out").c_str(), GENERIC_WRITE, 0, OPEN_EXISTING, 0);
    // The progress step of 1 << 30 lies far beyond the 300000 bytes, so no step is reached during
    // the run.
    ASSERT_EQ(DictDecode(dst, static_cast<int64_t>(stored.size()), size, 1 << 30, nullptr, MemorySource()), r);
    const Bytes fileOut(OutputBuffer.buffer, OutputBuffer.buffer + OutputBuffer.fill);
    FileClose(dst);
    if (r >= 0) continue;
    // A failure before the end of the data is an undefined code: the
    // memory reader stops behind it and gives the check code of what it took.
    ASSERT_TRUE(std::equal(fileOut.begin(), fileOut.end(), memoryOut.begin(), memoryOut.end()));
    // Input left over means decoding stopped at an undefined code; with pos at the end the data
    // may simply have run out, and the exact position is not compared.
    if (InputBuffer.pos < static_cast<int32_t>(stored.size())) {
      ++undefined;
      // Bytes read ahead but not needed by any code must have been taken back out of the check
      // code, and the next lines require the same of the position and of the bytes left.
      EXPECT_EQ(CheckCodeValue(), memoryCheck);
      EXPECT_EQ(CodeOf(Bytes(stored.begin(), stored.begin() + InputBuffer.pos)), memoryCheck);
      EXPECT_EQ(BitReader.bytesLeft, static_cast<int64_t>(stored.size()) - InputBuffer.pos);
    }
  }
  // Keeps the checks above from passing by not being reached: more than ten of the 60 rounds have
  // to end at an undefined code.
  EXPECT_GT(undefined, 10);
}

}  // namespace

namespace {

// Entries of every kind in a row through one state, as a worker restoring
// or saving many files does: a state reused from any earlier stream gives
// the bytes of a fresh one. The first entries fill the dictionary (strings
// replaced), so a later short one would meet their children if any stayed.
TEST(DictStateReuseTest, EachStreamThroughOneStateEqualsAFreshState) {
  using namespace lzss_samples;
  const std::vector<Bytes> entries = {
      Text(300000, 1), Binary(200000, 2), S("ab"), Random(70000, 3), Runs(50000, 4),
      S("abcabcabc"), Mixed(400000, 5), Bytes(), Text(3000, 6), S("a"), Binary(9000, 7),
  };
  // Neither state is put through DictStart here, so the first call on each must set it up. Encoder
  // and decoder have one each, so that each sees only its own kind of earlier stream.
  auto reused = std::make_unique<DictState>();
  auto reusedDecoder = std::make_unique<DictState>();
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    const Bytes& in = entries[i];
    const uint32_t size = static_cast<uint32_t>(in.size());
    Bytes fresh, again;
    DictEncodeBuffer(*FreshState(), in.data(), size, &fresh);
    DictEncodeBuffer(*reused, in.data(), size, &again);
    // Fatal on a mismatch, since both decodes below read these bytes.
    ASSERT_EQ(again, fresh);

    Bytes decodedFresh, decodedAgain;
    // The two codes start out different, so a decoder that left its result unset, for the empty
    // entry say, would fail the comparison.
    uint16_t codeFresh = 0, codeAgain = 1;
    const uint32_t stored = static_cast<uint32_t>(fresh.size());
    EXPECT_EQ(DictDecodeBuffer(*FreshState(), fresh.data(), stored, size, &decodedFresh, &codeFresh),
              static_cast<int64_t>(size));
    EXPECT_EQ(DictDecodeBuffer(*reusedDecoder, fresh.data(), stored, size, &decodedAgain, &codeAgain),
              static_cast<int64_t>(size));
    EXPECT_EQ(decodedAgain, in);
    EXPECT_EQ(decodedFresh, in);
    EXPECT_EQ(codeAgain, codeFresh);
  }
}

}  // namespace
