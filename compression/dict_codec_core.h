// The dictionary codec's two loops over any source, output and run
// policy; dict.cpp instantiates them for files and save sets and for
// memory. The encoder's bytes and the decoder's output depend only on the
// data, never on the instantiation.
#pragma once
#include <cstdint>

#include "compression/dict_state.h"

namespace dict_internal {

// Input: bool Next(const uint8_t*& pos, const uint8_t*& end) makes the next
// source bytes available (false once all have been taken).
// Writer: bool Put(int count, uint32_t value); bool Finish() completes the
// last byte and writes everything; uint64_t Bytes().
// Run: void Progress(int64_t done, int64_t total); bool Stop().
template <class Input, class Writer, class Run>
int64_t Encode(DictState& d, Input& in, Writer& out, Run& run, int64_t size, int32_t step) {
  run.Progress(0, size);
  int64_t mark = step;
  int64_t consumed = 0;
  uint16_t prev = kDictNil;
  const uint8_t* pos = nullptr;
  const uint8_t* end = nullptr;
  if (!in.Next(pos, end)) return 0;
  DictWalk w;
  bool more = true;
  // Whether the next learning must search prev's children for the first
  // byte of the code after it (below); after the first code's match
  // nothing was learnt.
  bool searchFirst = false;
  while (more) {
    DictWalkStart(d, w, *pos++);
    for (;;) {
      if (pos == end && !in.Next(pos, end)) {
        more = false;
        break;
      }
      if (!DictWalkStep(d, w, *pos)) break;
      ++pos;
    }
    bool written;
    if (w.code < kDictFirstString) {
      written = out.Put(9, w.code);
    } else {
      const int32_t used = d.nextCode - kDictFirstString;
      while (d.limit <= used) {
        ++d.width;
        d.limit *= 2;
      }
      written = out.Put(1 + d.width, (1u << d.width) | (w.code - kDictFirstString));
    }
    if (!written) return -1;
    // The next learning comes after w.code, for the next code's first
    // byte, on which w.code's match has just ended for want of a child.
    // The only strings learnt in between are this learning's: they hang
    // from the code it returns and from codes it takes from the old end
    // (never w.code, just used), so w.code can have that child only when
    // they hang from it, as in a run.
    if (prev != kDictNil) {
      searchFirst = DictLearn(d, prev, w.bytes, w.length, searchFirst) == w.code;
    }
    prev = w.code;
    consumed += w.length;
    if (mark < consumed) {
      run.Progress(consumed, size);
      mark += step;
    }
    if (run.Stop()) return -2;
  }
  if (!out.Finish()) return -1;
  run.Progress(size, size);
  return static_cast<int64_t>(out.Bytes());
}

// Bits: int Get(int count) → the bits or -1; int Drain(Run&) reads the
// stored bytes the codes left over: 0, -1 (read failure) or -3 (stopped);
// void GiveBack() returns bytes read ahead of the codes taken so far.
// Output: uint8_t* Reserve(uint32_t n) gives room for n bytes to be written
// in place or nullptr; void Commit(uint32_t n) keeps them; bool Put(const
// uint8_t*, int32_t n); bool Finish() writes everything.
// Run: void Progress(int64_t done, int64_t total); bool Stop().
template <class Bits, class Output, class Run>
int64_t Decode(DictState& d, Bits& in, Output& out, Run& run, int64_t size, int32_t step) {
  int64_t mark = step;
  int64_t done = 0;
  uint16_t prev = kDictNil;
  uint8_t spare[kDictLongest];
  while (done < size) {
    if (run.Stop()) return -3;
    if (d.nextCode - kDictFirstString >= d.limit) {
      ++d.width;
      d.limit *= 2;
    }
    const int flag = in.Get(1);
    if (flag < 0) return -1;
    const int bits = in.Get(flag ? d.width : 8);
    if (bits < 0) return -1;
    const int code = flag ? bits + kDictFirstString : bits;
    if (code >= d.nextCode) {
      in.GiveBack();
      return -1;
    }

    const int64_t room = size - done;
    const uint32_t n = d.node[code].length;
    const uint8_t* s;
    uint8_t* at = n <= room ? out.Reserve(n) : nullptr;
    if (at) {
      DictExpand(d, static_cast<uint16_t>(code), at);
      out.Commit(n);
      s = at;
    } else {
      DictExpand(d, static_cast<uint16_t>(code), spare);
      const int32_t put = n <= room ? static_cast<int32_t>(n) : static_cast<int32_t>(room);
      if (!out.Put(spare, put)) return -1;
      s = spare;
    }
    if (prev != kDictNil) DictLearn(d, prev, s, n);
    prev = static_cast<uint16_t>(code);
    done += n <= room ? n : room;
    if (mark <= done) {
      run.Progress(done, size);
      mark += step;
    }
  }
  if (int r = in.Drain(run); r != 0) return r;
  if (!out.Finish()) return -1;
  run.Progress(size, size);
  return done;
}

}  // namespace dict_internal
