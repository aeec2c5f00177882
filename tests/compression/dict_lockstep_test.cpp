// The encoder's and the decoder's dictionaries, code after code, against
// each other and against the plain reference, through more learning than
// the 3840 string codes hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "compression/dict_state.h"
#include "tests/compression/dict_reference.h"
#include "tests/compression/lzss_samples.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<uint16_t> RecencyOf(const DictState& d) {
  std::vector<uint16_t> r;
  for (uint16_t c = DictNewest(d); c != kDictNil && r.size() <= kDictCodes; c = d.node[c].older) r.push_back(c);
  return r;
}

// The first code at which the two differ in string or recency, or -1.
int FirstDifference(const dict_reference::Dictionary& ref, const DictState& d) {
  for (int c = kDictFirstString; c < d.nextCode; ++c)
    if (d.node[c].parent != ref.parent[c] || d.node[c].lastByte != ref.lastByte[c]) return c;
  uint16_t a = DictNewest(d), b = ref.newest;
  for (int k = 0; k <= kDictCodes && (a != kDictNil || b != kDictNil); ++k) {
    if (a != b) return a;
    a = d.node[a].older;
    b = ref.older[b];
  }
  return DictOldest(d) == ref.oldest ? -1 : DictOldest(d);
}

// Codes, their strings and the recency list agree; the oldest code has no
// child (so it can be given up); deep: the recency list holds every string
// code once and every code is found as its parent's child.
void ExpectSameDictionary(const dict_reference::Dictionary& ref, const DictState& d, bool deep,
                          const char* side) {
  SCOPED_TRACE(side);
  ASSERT_EQ(d.nextCode, ref.nextCode);
  ASSERT_EQ(FirstDifference(ref, d), -1);
  if (DictOldest(d) != kDictNil) { ASSERT_EQ(ref.firstChild[DictOldest(d)], dict_reference::kNil); }
  if (!deep) return;
  const std::vector<uint16_t> recency = RecencyOf(d);
  ASSERT_EQ(recency.size(), static_cast<size_t>(d.nextCode - kDictFirstString));
  // The newer links run the same list backwards.
  for (size_t k = 0; k < recency.size(); ++k)
    ASSERT_EQ(d.node[recency[k]].newer, k == 0 ? kDictNil : recency[k - 1]);
  std::vector<bool> seen(kDictCodes + 1);
  for (uint16_t c : recency) {
    ASSERT_FALSE(seen[c]);
    seen[c] = true;
  }
  int children = 0;
  for (int entry = 0; entry < 256 * 256; ++entry) children += d.byteChild[entry] != 0;
  for (int c = kDictFirstString; c < d.nextCode; ++c)
    for (uint16_t k = d.node[c].link[0]; k != kDictNil; k = d.node[k].link[1]) ++children;
  ASSERT_EQ(children, d.nextCode - kDictFirstString);
  for (int c = kDictFirstString; c < d.nextCode; ++c) {
    ASSERT_EQ(DictFindChild(d, d.node[c].parent, d.node[c].lastByte), c);
    ASSERT_EQ(d.node[c].length, d.node[d.node[c].parent].length + 1);
  }
}

TEST(DictLockstepTest, EncoderAndDecoderDictionariesStayIdenticalAfterEveryCode) {
  // Text, binary, long runs (strings up to 100 bytes) and random bytes.
  Bytes in = lzss_samples::Mixed(120000, 31);
  const Bytes run(5000, 'x');
  in.insert(in.begin() + 1000, run.begin(), run.end());
  in.insert(in.end(), run.begin(), run.end());

  auto ref = std::make_unique<dict_reference::Encoder>(in);
  auto enc = std::make_unique<DictState>();
  auto dec = std::make_unique<DictState>();
  DictStart(*enc);
  DictStart(*dec);
  size_t next = 0;
  uint16_t encPrev = kDictNil, decPrev = kDictNil;
  bool searchFirst = false;  // as the encoder keeps it
  long searched = 0, found = 0;  // learnings that searched prev's children; a child found
  long codes = 0;
  while (!ref->Done()) {
    const uint16_t code = ref->Step();

    DictWalk w;
    DictWalkStart(*enc, w, in[next++]);
    while (next < in.size() && DictWalkStep(*enc, w, in[next])) ++next;
    ASSERT_EQ(w.code, code) << "code number " << codes;
    if (encPrev != kDictNil) {
      // The search the encoder leaves out would have found nothing.
      const bool child = DictFindChild(*enc, encPrev, w.bytes[0]) != kDictNil;
      if (!searchFirst) { ASSERT_FALSE(child) << "code number " << codes; }
      searched += searchFirst;
      found += child;
      searchFirst = DictLearn(*enc, encPrev, w.bytes, w.length, searchFirst) == w.code;
    }
    encPrev = w.code;

    ASSERT_LT(code, dec->nextCode);
    uint8_t s[kDictLongest];
    const uint32_t n = DictExpand(*dec, code, s);
    ASSERT_EQ(n, w.length);
    ASSERT_TRUE(std::equal(s, s + n, in.begin() + static_cast<long>(next - n)));
    if (decPrev != kDictNil) DictLearn(*dec, decPrev, s, n);
    decPrev = code;

    const bool deep = codes % 256 == 0;
    ExpectSameDictionary(ref->d, *enc, deep, "encoder");
    ExpectSameDictionary(ref->d, *dec, deep, "decoder");
    if (HasFatalFailure()) return;
    ++codes;
  }
  EXPECT_EQ(next, in.size());
  EXPECT_EQ(enc->nextCode, kDictCodes);
  EXPECT_GT(codes, 20000);
  // Far more strings learnt than codes exist: replacement ran throughout.
  EXPECT_GT(ref->d.learnt, 25 * (kDictCodes - kDictFirstString));
  EXPECT_GT(ref->d.replaced, 25 * (kDictCodes - kDictFirstString));
  // The runs make strings that hang from the code just matched, and the
  // search after such a code finds a child.
  EXPECT_GT(searched, 100);
  EXPECT_GT(found, 100);
}

// A code that begins with byte b, or b itself when none is found.
uint16_t CodeBeginningWith(const dict_reference::Dictionary& ref, uint8_t b, uint64_t& seed) {
  for (int tries = 0; tries < 64 && ref.nextCode > kDictFirstString; ++tries) {
    const uint16_t c = static_cast<uint16_t>(
        kDictFirstString + lzss_samples::NextRandom(seed) % (ref.nextCode - kDictFirstString));
    uint16_t root = c;
    while (ref.parent[root] != dict_reference::kNil) root = ref.parent[root];
    if (root == b) return c;
  }
  return b;
}

// Damaged data can give any defined code in any order, which the encoder
// never does: the learning then walks from the previous code into strings
// learnt long ago, down to the oldest code, and a new chain of strings can
// reach the old end of the recency list. The decoder's steps must still
// leave exactly the reference's dictionary.
TEST(DictLockstepTest, ArbitraryCodeOrderKeepsTheDecodersDictionaryAsTheReference) {
  auto ref = std::make_unique<dict_reference::Dictionary>();
  auto dec = std::make_unique<DictState>();
  DictStart(*dec);
  uint64_t seed = 12345;
  uint16_t prev = kDictNil;
  int prevLength = 0;
  long walkedIntoOldest = 0;  // learning steps that found the oldest code as a child
  for (long k = 0; k < 150000; ++k) {
    const uint64_t r = lzss_samples::NextRandom(seed);
    uint16_t code = static_cast<uint16_t>(r % ref->nextCode);
    if (prev != kDictNil && r % 8 < 5) {
      // A string whose first byte continues prev into one of its children,
      // preferring the oldest code when it is one.
      uint16_t child = dict_reference::kNil;
      int seen = 0;
      for (uint16_t c = ref->firstChild[prev]; c != dict_reference::kNil; c = ref->nextSibling[c]) {
        if (c == ref->oldest) {
          child = c;
          break;
        }
        if (lzss_samples::NextRandom(seed) % ++seen == 0) child = c;
      }
      if (child != dict_reference::kNil) {
        code = CodeBeginningWith(*ref, ref->lastByte[child], seed);
        walkedIntoOldest += child == ref->oldest;
      }
    }
    const std::vector<uint8_t> expected = ref->String(code);
    ref->Use(code);
    uint8_t s[kDictLongest];
    const uint32_t n = DictExpand(*dec, code, s);
    ASSERT_EQ(n, expected.size());
    ASSERT_TRUE(std::equal(s, s + n, expected.begin()));
    if (prev != kDictNil) {
      ref->Learn(prev, prevLength, expected);
      DictLearn(*dec, prev, s, n);
    }
    prev = code;
    prevLength = static_cast<int>(n);
    ASSERT_EQ(dec->nextCode, ref->nextCode) << "code number " << k;
    ASSERT_EQ(DictNewest(*dec), ref->newest) << "code number " << k;
    ASSERT_EQ(DictOldest(*dec), ref->oldest) << "code number " << k;
    if (k % 64 == 0 || k > 149000) {
      ASSERT_EQ(FirstDifference(*ref, *dec), -1) << "code number " << k;
      ExpectSameDictionary(*ref, *dec, k % 1024 == 0, "decoder");
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(ref->replaced, 20 * (kDictCodes - kDictFirstString));
  EXPECT_GT(walkedIntoOldest, 10);
}

}  // namespace
