// A plain dictionary coder written straight from the method's definition:
// child lists walked one sibling at a time, the recency list updated by
// walking from a used code up through its parents, each step of the
// learning taken as described. The tests hold the fast codec to it, code
// by code.
#pragma once
#include <cstdint>
#include <vector>

namespace dict_reference {

constexpr int kCodes = 4096;
constexpr uint16_t kNil = 4096;
constexpr int kLongest = 100;

struct Dictionary {
  uint8_t lastByte[kCodes + 1];
  uint16_t parent[kCodes + 1];
  uint16_t firstChild[kCodes + 1];
  uint16_t nextSibling[kCodes + 1];
  uint16_t prevSibling[kCodes + 1];
  uint16_t newer[kCodes + 1];
  uint16_t older[kCodes + 1];
  uint16_t newest = kNil;
  uint16_t oldest = kNil;
  uint16_t nextCode = 256;
  int width = 1;
  int limit = 2;
  long learnt = 0;    // strings learnt
  long replaced = 0;  // of them, in place of the oldest code

  Dictionary() {
    for (int c = 0; c <= kCodes; ++c) {
      lastByte[c] = static_cast<uint8_t>(c);
      parent[c] = firstChild[c] = nextSibling[c] = prevSibling[c] = kNil;
      newer[c] = older[c] = kNil;
    }
  }

  uint16_t Child(uint16_t p, uint8_t b) const {
    for (uint16_t c = firstChild[p]; c != kNil; c = nextSibling[c])
      if (lastByte[c] == b) return c;
    return kNil;
  }

  std::vector<uint8_t> String(uint16_t code) const {
    std::vector<uint8_t> s;
    for (uint16_t c = code; c != kNil; c = parent[c]) s.insert(s.begin(), lastByte[c]);
    return s;
  }

  void Unlink(uint16_t c) {
    if (newer[c] != kNil) older[newer[c]] = older[c]; else newest = older[c];
    if (older[c] != kNil) newer[older[c]] = newer[c]; else oldest = newer[c];
  }
  void MakeNewest(uint16_t c) {
    newer[c] = kNil;
    older[c] = newest;
    if (newest != kNil) newer[newest] = c; else oldest = c;
    newest = c;
  }

  // From the string's code up through its parents, each code not already
  // newest moves to the newest end.
  void Use(uint16_t code) {
    for (uint16_t c = code; c != kNil && c >= 256; c = parent[c]) {
      if (c == newest) continue;
      Unlink(c);
      MakeNewest(c);
    }
  }

  void Learn(uint16_t prev, int p, const std::vector<uint8_t>& s) {
    uint16_t x = prev;
    for (size_t i = 1; i <= s.size(); ++i) {
      if (p + static_cast<int>(i) > kLongest) return;
      uint16_t y = Child(x, s[i - 1]);
      if (y != kNil) {
        x = y;
        continue;
      }
      if (nextCode < kCodes) {
        y = nextCode++;
      } else {
        if (x == oldest) return;
        y = oldest;
        ++replaced;
        Unlink(y);
        uint16_t q = parent[y];
        if (prevSibling[y] != kNil) nextSibling[prevSibling[y]] = nextSibling[y];
        else firstChild[q] = nextSibling[y];
        if (nextSibling[y] != kNil) prevSibling[nextSibling[y]] = prevSibling[y];
      }
      ++learnt;
      lastByte[y] = s[i - 1];
      parent[y] = x;
      firstChild[y] = kNil;
      prevSibling[y] = kNil;
      nextSibling[y] = firstChild[x];
      if (firstChild[x] != kNil) prevSibling[firstChild[x]] = y;
      firstChild[x] = y;
      if (x < 256) {
        MakeNewest(y);
      } else {
        newer[y] = x;
        older[y] = older[x];
        if (older[x] != kNil) newer[older[x]] = y; else oldest = y;
        older[x] = y;
      }
      x = y;
    }
  }

  // The recency list, newest first.
  std::vector<uint16_t> Recency() const {
    std::vector<uint16_t> r;
    for (uint16_t c = newest; c != kNil && r.size() <= kCodes; c = older[c]) r.push_back(c);
    return r;
  }
};

// The encoder, one code at a time.
class Encoder {
 public:
  explicit Encoder(const std::vector<uint8_t>& in) : in_(in) {}

  bool Done() const { return next_ >= in_.size(); }

  // Matches, writes and learns one code; returns it.
  uint16_t Step() {
    uint16_t code = in_[next_++];
    while (next_ < in_.size()) {
      uint16_t c = d.Child(code, in_[next_]);
      if (c == kNil) break;
      code = c;
      ++next_;
    }
    d.Use(code);
    std::vector<uint8_t> s = d.String(code);
    if (code < 256) {
      PutBit(0);
      PutBits(8, code);
    } else {
      while (d.limit <= d.nextCode - 256) {
        ++d.width;
        d.limit *= 2;
      }
      PutBit(1);
      PutBits(d.width, code - 256u);
    }
    if (prev_ != kNil) d.Learn(prev_, prevLength_, s);
    prev_ = code;
    prevLength_ = static_cast<int>(s.size());
    return code;
  }

  std::vector<uint8_t> Finish() {
    if (free_ < 8) out_.push_back(current_);
    free_ = 8;
    current_ = 0;
    return out_;
  }

  Dictionary d;

 private:
  void PutBit(int bit) {
    if (bit) current_ |= static_cast<uint8_t>(1 << (free_ - 1));
    if (--free_ == 0) {
      out_.push_back(current_);
      current_ = 0;
      free_ = 8;
    }
  }
  void PutBits(int n, uint32_t v) {
    for (int i = n - 1; i >= 0; --i) PutBit((v >> i) & 1);
  }

  const std::vector<uint8_t>& in_;
  size_t next_ = 0;
  uint16_t prev_ = kNil;
  int prevLength_ = 0;
  std::vector<uint8_t> out_;
  uint8_t current_ = 0;
  int free_ = 8;
};

inline std::vector<uint8_t> Encode(const std::vector<uint8_t>& in) {
  Encoder e(in);
  while (!e.Done()) e.Step();
  return e.Finish();
}

}  // namespace dict_reference
