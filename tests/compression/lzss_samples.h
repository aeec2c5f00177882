// Generated inputs for the codec tests: English-like text, executable-like
// binary, runs and random bytes, deterministic for a given seed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lzss_samples {

// Builds repeatable byte vectors of a requested length from a shift-and-xor generator. Each
// generator function keeps its own 64-bit state, which NextRandom advances in place; a state of
// zero would stay zero, so the seeds are forced odd with seed | 1, and seeds 2 and 3 therefore
// give the same data. Except for Random, which fills a vector of the final size, they append whole
// pieces until n is reached and then cut the excess. Mixed joins the output of the other four.
inline uint64_t NextRandom(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

inline std::vector<uint8_t> Text(size_t n, uint64_t seed) {
  static const char* const kWords[] = {
      "the", "of", "and", "to", "in", "a", "is", "that", "for", "it", "as", "was", "with",
      "be", "by", "on", "not", "he", "this", "are", "or", "his", "from", "at", "which",
      "but", "have", "an", "had", "they", "you", "were", "their", "one", "all", "we",
      "backup", "volume", "restore", "directory", "compression", "archive", "return",
      "int", "struct", "const", "static", "void", "uint32_t", "if (", "else", "for (;;)"};
  std::vector<uint8_t> out;
  out.reserve(n);
  uint64_t s = seed | 1;
  while (out.size() < n) {
    const std::string w = kWords[NextRandom(s) % (sizeof kWords / sizeof kWords[0])];
    out.insert(out.end(), w.begin(), w.end());
    uint64_t k = NextRandom(s) % 16;
    // Of 16 values three give a newline, a comma or a full stop, and the other 13 a space.
    out.push_back(k == 0 ? '\n' : k == 1 ? ',' : k == 2 ? '.' : ' ');
  }
  out.resize(n);
  return out;
}

inline std::vector<uint8_t> Binary(size_t n, uint64_t seed) {
  std::vector<uint8_t> out;
  out.reserve(n);
  uint64_t s = seed | 1;
  while (out.size() < n) {
    uint64_t kind = NextRandom(s) % 4;
    if (kind == 0) {  // an instruction-like record with a small operand
      // Three fixed bytes and an operand of 0 to 63 make short repeats at the format's minimum
      // match length of 3.
      const uint8_t op[] = {0x48, 0x8B, 0x45, static_cast<uint8_t>(NextRandom(s) & 0x3F)};
      out.insert(out.end(), op, op + 4);
    } else if (kind == 1) {  // a 32-bit little-endian address
      // Addresses run from 0x00401000 to 0x00404FFC in steps of 4, so the upper two bytes are the
      // same in each.
      uint32_t a = 0x00401000u + static_cast<uint32_t>(NextRandom(s) % 4096) * 4;
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(a >> (8 * i)));
    } else if (kind == 2) {
      // The run is 0 to 11 bytes long; a length of 0 adds nothing and the loop draws again.
      out.insert(out.end(), NextRandom(s) % 12, 0);
    } else {
      out.push_back(static_cast<uint8_t>(NextRandom(s)));
    }
  }
  out.resize(n);
  return out;
}

// Runs last 1 to 300 bytes and use the values 0 to 2, so neighbouring runs can join into a longer
// one.
inline std::vector<uint8_t> Runs(size_t n, uint64_t seed) {
  std::vector<uint8_t> out;
  out.reserve(n);
  uint64_t s = seed | 1;
  while (out.size() < n) out.insert(out.end(), 1 + NextRandom(s) % 300, static_cast<uint8_t>(NextRandom(s) % 3));
  out.resize(n);
  return out;
}

inline std::vector<uint8_t> Random(size_t n, uint64_t seed) {
  std::vector<uint8_t> out(n);
  uint64_t s = seed | 1;
  for (auto& b : out) b = static_cast<uint8_t>(NextRandom(s) >> 24);
  return out;
}

// Pieces of all four kinds, so matches reach across kinds.
inline std::vector<uint8_t> Mixed(size_t n, uint64_t seed) {
  std::vector<uint8_t> out;
  out.reserve(n);
  uint64_t s = seed | 1;
  while (out.size() < n) {
    size_t piece = 1 + NextRandom(s) % 20000;
    std::vector<uint8_t> p;
    // Each piece gets a fresh seed drawn from s, so two pieces of one kind normally differ.
    switch (NextRandom(s) % 4) {
      case 0: p = Text(piece, NextRandom(s)); break;
      case 1: p = Binary(piece, NextRandom(s)); break;
      case 2: p = Runs(piece, NextRandom(s)); break;
      default: p = Random(piece, NextRandom(s)); break;
    }
    out.insert(out.end(), p.begin(), p.end());
  }
  out.resize(n);
  return out;
}

}  // namespace lzss_samples
