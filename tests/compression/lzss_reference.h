// A plain LZSS encoder and decoder written straight from the format's
// definition: separate child and parent arrays, one byte compared at a
// time. The tests hold the fast codec to these byte for byte.
#pragma once
#include <cstdint>
#include <vector>

namespace lzss_reference {

// Compresses bytes with a 4096-byte ring and one binary search tree of ring strings per first
// byte. Encode feeds the ring, Insert adds the string at the current position and leaves the
// longest match it met in matchLength_ and matchPosition_, and Delete unlinks a string before its
// bytes are overwritten. Items leave in groups of eight behind a flag byte whose set bits mark
// literals. Decode starts from the same zeroed ring and write position, which is what lets
// positions agree. Encode resets the state it relies on, so one object can serve several inputs.
class Encoder {
 public:
  std::vector<uint8_t> Encode(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out;
    for (int i = 0; i < N + F - 1; ++i) ring_[i] = 0;
    for (int i = N + 1; i <= N + 256; ++i) rson_[i] = NIL;
    for (int i = 0; i < N; ++i) dad_[i] = NIL;
    matchLength_ = matchPosition_ = 0;
    uint8_t group[17];
    int groupLength = 1;
    uint8_t mask = 1;
    group[0] = 0;
    size_t next = 0;
    auto byte = [&]() -> int { return next < in.size() ? in[next++] : -1; };

    int s = 0, r = N - F, len = 0;
    while (len < F && next < in.size()) ring_[r + len++] = in[next++];
    if (len == 0) return out;
    for (int i = 1; i <= F; ++i) Insert(r - i);
    Insert(r);
    do {
      // Beyond len the ring holds stale bytes, so a match is cut to what remains: of 20 zero
      // bytes, 18 form a match and the last 2 become literals.
      if (matchLength_ > len) matchLength_ = len;
      if (matchLength_ <= 2) {
        matchLength_ = 1;
        group[0] |= mask;
        group[groupLength++] = ring_[r];
      } else {
        group[groupLength++] = static_cast<uint8_t>(matchPosition_ & 0xFF);
        // Position 4060 (0xFDC) with length 18 is stored as 0xDC, then 0xF0 | 15 = 0xFF.
        group[groupLength++] = static_cast<uint8_t>(((matchPosition_ >> 4) & 0xF0) | (matchLength_ - 3));
      }
      mask = static_cast<uint8_t>(mask << 1);
      if (mask == 0) {
        out.insert(out.end(), group, group + groupLength);
        group[0] = 0;
        groupLength = 1;
        mask = 1;
      }
      // Insert overwrites matchLength_, so the distance to advance is copied first.
      int last = matchLength_;
      int i = 0;
      int c;
      for (; i < last && (c = byte()) >= 0; ++i) {
        Delete(s);
        ring_[s] = static_cast<uint8_t>(c);
        // The first 17 bytes are repeated after the ring's end, so Insert can compare 18 bytes
        // without wrapping.
        if (s < F - 1) ring_[s + N] = static_cast<uint8_t>(c);
        s = (s + 1) % N;
        r = (r + 1) % N;
        Insert(r);
      }
      while (i++ < last) {
        Delete(s);
        s = (s + 1) % N;
        r = (r + 1) % N;
        if (--len) Insert(r);
      }
    } while (len > 0);
    if (groupLength > 1) out.insert(out.end(), group, group + groupLength);
    return out;
  }

 private:
  static constexpr int N = 4096, F = 18, NIL = N;

  void Insert(int r) {
    int cmp = 1;
    int p = N + 1 + ring_[r];
    rson_[r] = lson_[r] = NIL;
    matchLength_ = 0;
    for (;;) {
      if (cmp >= 0) {
        if (rson_[p] != NIL) {
          p = rson_[p];
        } else {
          rson_[p] = r;
          dad_[r] = p;
          return;
        }
      } else {
        if (lson_[p] != NIL) {
          p = lson_[p];
        } else {
          lson_[p] = r;
          dad_[r] = p;
          return;
        }
      }
      int i;
      for (i = 1; i < F; ++i) {
        cmp = ring_[r + i] - ring_[p + i];
        if (cmp != 0) break;
      }
      if (i > matchLength_) {
        matchPosition_ = p;
        matchLength_ = i;
        if (i >= F) break;
      }
    }
    // All 18 bytes are equal, so r takes p's place in the tree and p drops out. A NIL child sends
    // its parent write to the spare entry dad_[N].
    dad_[r] = dad_[p];
    lson_[r] = lson_[p];
    rson_[r] = rson_[p];
    dad_[lson_[p]] = r;
    dad_[rson_[p]] = r;
    if (rson_[dad_[p]] == p)
      rson_[dad_[p]] = r;
    else
      lson_[dad_[p]] = r;
    dad_[p] = NIL;
  }

  void Delete(int p) {
    if (dad_[p] == NIL) return;
    int q;
    if (rson_[p] == NIL) {
      q = lson_[p];
    } else if (lson_[p] == NIL) {
      q = rson_[p];
    } else {
      // With two children, the largest node of the left subtree moves into p's place, which keeps
      // the tree ordered.
      q = lson_[p];
      if (rson_[q] != NIL) {
        do {
          q = rson_[q];
        } while (rson_[q] != NIL);
        rson_[dad_[q]] = lson_[q];
        dad_[lson_[q]] = dad_[q];
        lson_[q] = lson_[p];
        dad_[lson_[p]] = q;
      }
      rson_[q] = rson_[p];
      dad_[rson_[p]] = q;
    }
    dad_[q] = dad_[p];
    if (rson_[dad_[p]] == p)
      rson_[dad_[p]] = q;
    else
      lson_[dad_[p]] = q;
    dad_[p] = NIL;
  }

  uint8_t ring_[N + F - 1];
  // The extra 256 entries of rson_ are the roots, at N + 1 + first byte. Insert starts with cmp =
  // 1, so a root uses its right child alone.
  int lson_[N + 1], rson_[N + 257], dad_[N + 1];
  int matchLength_, matchPosition_;
};

// Decodes the whole stream; a half match at the end produces nothing.
inline std::vector<uint8_t> Decode(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out;
  uint8_t ring[4096] = {};
  unsigned r = 4078, flags = 0;
  size_t k = 0;
  for (;;) {
    // The 0xFF00 marker keeps bit 8 set for eight items; the eighth shift clears it and the next
    // flag byte is read.
    if (((flags >>= 1) & 256) == 0) {
      if (k >= in.size()) break;
      flags = in[k++] | 0xFF00u;
    }
    if (flags & 1) {
      if (k >= in.size()) break;
      uint8_t c = in[k++];
      out.push_back(c);
      ring[r++] = c;
      r &= 4095;
    } else {
      if (k + 1 >= in.size()) break;
      unsigned i = in[k], j = in[k + 1];
      k += 2;
      i |= (j & 0xF0) << 4;
      j = (j & 0x0F) + 2;
      // The copy goes byte by byte because a match may read bytes it has just written; j is the
      // length minus one.
      for (unsigned m = 0; m <= j; ++m) {
        uint8_t c = ring[(i + m) & 4095];
        out.push_back(c);
        ring[r++] = c;
        r &= 4095;
      }
    }
  }
  return out;
}

}  // namespace lzss_reference
