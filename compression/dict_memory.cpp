/*
 * Runs the dictionary codec's loops on memory, with small adapters in place of files, save sets
 * and dialogs. Each call restarts the caller's DictState and appends its result to the caller's
 * vector. The check code is kept in a local register, so the shared bit states and CheckCode.reg
 * stay untouched; only the tables in CheckCode are read.
 */
#include "compression/dict_memory.h"

#include "compression/check_code.h"
#include "compression/dict_codec_core.h"

namespace {

class MemoryInput {
 public:
  MemoryInput(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}
  // Hands over the whole block once. Encode reads a byte right after a true result, so an empty
  // block must give false.
  bool Next(const uint8_t*& pos, const uint8_t*& end) {
    if (taken_ || size_ == 0) return false;
    taken_ = true;
    pos = data_;
    end = data_ + size_;
    return true;
  }

 private:
  const uint8_t* data_;
  uint32_t size_;
  bool taken_ = false;
};

struct VectorWriter {
  std::vector<uint8_t>* v;
  size_t start;
  uint32_t acc = 0;
  int pending = 0;
  // Fewer than 8 bits wait between calls, so a code of up to 16 bits fits in acc. The value 0x41
  // in 9 bits pushes 0x20 and leaves a single 1, which Finish pads to 0x80.
  bool Put(int count, uint32_t value) {
    acc = (acc << count) | (value & ((1u << count) - 1));
    pending += count;
    while (pending >= 8) {
      pending -= 8;
      v->push_back(static_cast<uint8_t>(acc >> pending));
    }
    acc &= (1u << pending) - 1;
    return true;
  }
  bool Finish() {
    if (pending > 0) v->push_back(static_cast<uint8_t>(acc << (8 - pending)));
    pending = 0;
    return true;
  }
  // Leaves out what the vector held before this encoding.
  uint64_t Bytes() const { return v->size() - start; }
};

struct QuietRun {
  void Progress(int64_t, int64_t) {}
  bool Stop() { return false; }
};

struct CallerRun {
  CodecRun& run;
  void Progress(int64_t done, int64_t total) { run.Progress(done, total); }
  bool Stop() { return run.Stop(); }
};

struct MemoryBits {
  const uint8_t* p;
  const uint8_t* end;
  uint16_t reg = 0xFFFF;
  uint8_t current = 0;
  int bitsLeft = 0;
  int Get(int count) {
    uint32_t v = 0;
    while (count > bitsLeft) {
      v = (v << bitsLeft) | (current & ((1u << bitsLeft) - 1));
      count -= bitsLeft;
      if (p == end) return -1;
      current = *p++;
      reg = CheckCodeStep(reg, current);
      bitsLeft = 8;
    }
    bitsLeft -= count;
    return static_cast<int>((v << count) | ((current >> bitsLeft) & ((1u << count) - 1)));
  }
  template <class Run>
  int Drain(Run&) {
    // Stored bytes that no code needed still count towards the check code.
    reg = CheckCodeAdvance(reg, p, static_cast<size_t>(end - p));
    p = end;
    return 0;
  }
  // Nothing to return, since Get fetches a byte only when the current code needs it.
  void GiveBack() {}
};

struct VectorOutput {
  std::vector<uint8_t>* v;
  // The pointer holds until the vector next grows; Decode is done with it before it reserves
  // again.
  uint8_t* Reserve(uint32_t n) {
    size_t at = v->size();
    v->resize(at + n);
    return v->data() + at;
  }
  void Commit(uint32_t) {}
  bool Put(const uint8_t* s, int32_t n) {
    v->insert(v->end(), s, s + n);
    return true;
  }
  bool Finish() { return true; }
};

}  // namespace

int64_t DictEncodeBuffer(DictState& state, const uint8_t* data, uint32_t size,
                         std::vector<uint8_t>* out) {
  if (size < 1) return 0;
  DictStart(state);
  MemoryInput in(data, size);
  VectorWriter writer{out, out->size()};
  QuietRun run;
  return dict_internal::Encode(state, in, writer, run, size, 0x7FFFFFFF);
}

int64_t DictEncodeBuffer(DictState& state, const uint8_t* data, uint32_t size,
                         std::vector<uint8_t>* out, int32_t progressStep, CodecRun& run) {
  if (size < 1) return 0;
  DictStart(state);
  MemoryInput in(data, size);
  VectorWriter writer{out, out->size()};
  CallerRun caller{run};
  return dict_internal::Encode(state, in, writer, caller, size, progressStep);
}

// With storedSize 0 the result is 0, out is unchanged and the check code is 0. After a failed
// decoding, out keeps the strings already written, and the check code covers just the bytes taken
// so far.
int64_t DictDecodeBuffer(DictState& state, const uint8_t* data, uint32_t storedSize, uint32_t size,
                         std::vector<uint8_t>* out, uint16_t* checkCode) {
  MemoryBits in{data, data + storedSize};
  int64_t r = 0;
  if (storedSize >= 1) {
    DictStart(state);
    VectorOutput sink{out};
    QuietRun run;
    size_t before = out->size();
    r = dict_internal::Decode(state, in, sink, run, size, 0x7FFFFFFF);
    if (r >= 0) out->resize(before + static_cast<size_t>(r));
  }
  if (checkCode) *checkCode = static_cast<uint16_t>(in.reg ^ 0xFFFF);
  return r;
}
