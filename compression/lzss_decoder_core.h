// The LZSS decoder over any stored-byte source, output window and run
// policy; lzss.cpp instantiates it for save sets and for memory. It reads
// whole spans of the source where it can and adds them to the check code
// in one go, and it never writes more than the entry's size.
#pragma once
#include <cstdint>
#include <cstring>

#include "compression/check_code.h"
#include "compression/lzss_state.h"

namespace lzss_internal {

// Source: bool Span(const uint8_t** p, const uint8_t** end) makes at least
// one byte available (false: the stream cannot deliver it);
// void Consumed(const uint8_t* p) commits the bytes of the span up to p.
// Sink: uint8_t* buffer, int32_t fill and capacity; bool Flush() writes
// the waiting bytes and sets fill to 0 (false on failure); bool Finish().
// Run: void Progress(uint32_t done, uint32_t total); bool Stop().
template <class Source, class Sink, class Host>
class Decoder {
 public:
  // checkRegister receives the check code register of the stored bytes.
  Decoder(LzssDecoderState& d, Source& src, Sink& out, Host& run, uint16_t& checkRegister)
      : d_(d), src_(src), out_(out), run_(run), checkRegister_(checkRegister) {}

  int64_t Run(uint32_t storedSize, uint32_t size, uint32_t progressStep);

 private:
  static constexpr int kEnd = -1;
  static constexpr int kFail = -2;

  // The next stored byte, kEnd when none is left, kFail on a read failure.
  int Next() {
    if (p_ < end_) return *p_++;
    return Refill();
  }
  int Refill() {
    Commit();
    if (d_.storedLeft == 0) return kEnd;
    if (!src_.Span(&p_, &end_)) {
      p_ = end_ = spanStart_ = nullptr;
      return kFail;
    }
    if (static_cast<uint64_t>(end_ - p_) > d_.storedLeft) end_ = p_ + d_.storedLeft;
    spanStart_ = p_;
    return *p_++;
  }
  void Commit() {
    if (p_ != spanStart_) {
      size_t n = static_cast<size_t>(p_ - spanStart_);
      reg_ = CheckCodeAdvance(reg_, spanStart_, n);
      d_.storedLeft -= static_cast<uint32_t>(n);
      src_.Consumed(p_);
    }
    spanStart_ = p_;
  }
  void Leave() {
    Commit();
    checkRegister_ = reg_;
  }
  bool Emit(uint8_t c) {
    out_.buffer[out_.fill++] = c;
    return out_.fill < out_.capacity || out_.Flush();
  }
  // Reads and checks whatever stored bytes are left once the output is
  // complete; there is nothing more to decode.
  int Drain();

  LzssDecoderState& d_;
  Source& src_;
  Sink& out_;
  Host& run_;
  uint16_t& checkRegister_;
  const uint8_t* p_ = nullptr;
  const uint8_t* end_ = nullptr;
  const uint8_t* spanStart_ = nullptr;
  uint16_t reg_ = 0xFFFF;
};

template <class Source, class Sink, class Host>
int Decoder<Source, Sink, Host>::Drain() {
  for (;;) {
    p_ = end_;
    Commit();
    if (d_.storedLeft == 0) return 0;
    if (run_.Stop()) return -3;
    if (!src_.Span(&p_, &end_)) {
      p_ = end_ = spanStart_ = nullptr;
      return -1;
    }
    if (static_cast<uint64_t>(end_ - p_) > d_.storedLeft) end_ = p_ + d_.storedLeft;
    spanStart_ = p_;
  }
}

template <class Source, class Sink, class Host>
int64_t Decoder<Source, Sink, Host>::Run(uint32_t storedSize, uint32_t size, uint32_t progressStep) {
  constexpr uint32_t kMask = kLzssRingSize - 1;
  checkRegister_ = 0xFFFF;
  reg_ = 0xFFFF;
  if (storedSize == 0) return 0;
  std::memset(d_.ring, 0, sizeof d_.ring);
  d_.writePosition = kLzssStart;
  d_.flags = 0;
  d_.output = 0;
  d_.storedLeft = storedSize;
  uint64_t nextMark = 0;
  uint8_t* ring = d_.ring;
  uint32_t w = d_.writePosition;
  uint32_t flags = 0;
  uint32_t outLeft = size;
  int c;

  auto fail = [&](int64_t result) {
    d_.writePosition = w;
    d_.flags = flags;
    d_.output = size - outLeft;
    Leave();
    return result;
  };

  for (;;) {
    if (run_.Stop()) return fail(-3);
    if (nextMark <= size - outLeft) {
      run_.Progress(size - outLeft, size);
      nextMark += progressStep;
    }
    if (outLeft == 0) {
      int r = Drain();
      if (r < 0) return fail(r);
      break;
    }
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      c = Next();
      if (c < 0) {
        if (c == kFail) return fail(-1);
        break;
      }
      flags = static_cast<uint32_t>(c) | 0xFF00;
    }
    if (flags & 1) {
      c = Next();
      if (c < 0) {
        if (c == kFail) return fail(-1);
        break;
      }
      ring[w] = static_cast<uint8_t>(c);
      w = (w + 1) & kMask;
      --outLeft;
      if (!Emit(static_cast<uint8_t>(c))) return fail(-1);
    } else {
      int a = Next();
      if (a < 0) {
        if (a == kFail) return fail(-1);
        break;
      }
      int b = Next();
      if (b < 0) {
        if (b == kFail) return fail(-1);
        break;
      }
      uint32_t pos = static_cast<uint32_t>(a) | (static_cast<uint32_t>(b & 0xF0) << 4);
      uint32_t n = static_cast<uint32_t>(b & 0x0F) + kLzssThreshold + 1;
      if (n > outLeft) n = outLeft;
      outLeft -= n;
      if (out_.fill + static_cast<int32_t>(n) < out_.capacity) {
        uint8_t* o = out_.buffer + out_.fill;
        out_.fill += static_cast<int32_t>(n);
        for (uint32_t k = 0; k < n; ++k) {
          uint8_t x = ring[(pos + k) & kMask];
          ring[w] = x;
          w = (w + 1) & kMask;
          o[k] = x;
        }
      } else {
        for (uint32_t k = 0; k < n; ++k) {
          uint8_t x = ring[(pos + k) & kMask];
          ring[w] = x;
          w = (w + 1) & kMask;
          if (!Emit(x)) return fail(-1);
        }
      }
    }
  }
  d_.writePosition = w;
  d_.flags = flags;
  d_.output = size - outLeft;
  Leave();
  if (!out_.Finish()) return -1;
  run_.Progress(size, size);
  return d_.output;
}

}  // namespace lzss_internal
