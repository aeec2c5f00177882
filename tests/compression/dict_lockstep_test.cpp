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
  for (uint16_t c = d.newest; c != kDictNil && r.size() <= kDictCodes; c = d.node[c].older) r.push_back(c);
  return r;
}

// The first code at which the two differ in string or recency, or -1.
int FirstDifference(const dict_reference::Dictionary& ref, const DictState& d) {
  for (int c = kDictFirstString; c < d.nextCode; ++c)
    if (d.node[c].parent != ref.parent[c] || d.node[c].lastByte != ref.lastByte[c]) return c;
  uint16_t a = d.newest, b = ref.newest;
  for (int k = 0; k <= kDictCodes && (a != kDictNil || b != kDictNil); ++k) {
    if (a != b) return a;
    a = d.node[a].older;
    b = ref.older[b];
  }
  return d.oldest == ref.oldest ? -1 : d.oldest;
}

// Codes, their strings and the recency list agree; the oldest code has no
// child (so it can be given up); deep: the recency list holds every string
// code once and every code is found as its parent's child.
void ExpectSameDictionary(const dict_reference::Dictionary& ref, const DictState& d, bool deep,
                          const char* side) {
  SCOPED_TRACE(side);
  ASSERT_EQ(d.nextCode, ref.nextCode);
  ASSERT_EQ(FirstDifference(ref, d), -1);
  if (d.oldest != kDictNil) ASSERT_EQ(ref.firstChild[d.oldest], dict_reference::kNil);
  if (!deep) return;
  const std::vector<uint16_t> recency = RecencyOf(d);
  ASSERT_EQ(recency.size(), static_cast<size_t>(d.nextCode - kDictFirstString));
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
  long codes = 0;
  while (!ref->Done()) {
    const uint16_t code = ref->Step();

    DictWalk w;
    DictWalkStart(*enc, w, in[next++]);
    while (next < in.size() && DictWalkStep(*enc, w, in[next])) ++next;
    ASSERT_EQ(w.code, code) << "code number " << codes;
    if (encPrev != kDictNil) DictLearn(*enc, encPrev, w.bytes, w.length);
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
}

}  // namespace
