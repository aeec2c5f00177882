#include "compression/dict_file_encoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "compression/dict_codec_core.h"
#include "compression/output_buffer.h"
#include "savesets/input_buffer.h"

namespace {

// The source as the input buffer hands it out: fills of kInputBufferSize
// bytes up to the first short one (a failed read delivers nothing of its
// fill), then zero bytes up to the size.
class FillInput {
 public:
  FillInput(FileHandle f, int64_t size) : f_(f), left_(size), buffer_(kInputBufferSize) {}
  bool Next(const uint8_t*& pos, const uint8_t*& end) {
    if (left_ <= 0) return false;
    if (at_ == count_ && !ended_) {
      const int32_t got = FileRead(f_, buffer_.data(), kInputBufferSize);
      count_ = got > 0 ? got : 0;
      at_ = 0;
      ended_ = got != kInputBufferSize;
    }
    int32_t n;
    if (at_ < count_) {
      n = static_cast<int32_t>(std::min<int64_t>(left_, count_ - at_));
      pos = buffer_.data() + at_;
      at_ += n;
    } else {
      // Behind the source's end: zeros, a buffer at a time.
      if (!zeros_) {
        std::memset(buffer_.data(), 0, buffer_.size());
        zeros_ = true;
      }
      n = static_cast<int32_t>(std::min<int64_t>(left_, kInputBufferSize));
      zeroFilled_ += n;
      pos = buffer_.data();
    }
    left_ -= n;
    end = pos + n;
    return true;
  }
  int64_t zeroFilled() const { return zeroFilled_; }

 private:
  FileHandle f_;
  int64_t left_;
  std::vector<uint8_t> buffer_;
  int32_t count_ = 0;
  int32_t at_ = 0;
  bool ended_ = false;
  bool zeros_ = false;
  int64_t zeroFilled_ = 0;
};

// The bit writer into a buffer written out whenever it holds
// kOutputBufferSize bytes, and at the end.
class PieceWriter {
 public:
  explicit PieceWriter(FileHandle f) : f_(f), buffer_(kOutputBufferSize) {}
  bool Put(int count, uint32_t value) {
    acc_ = (acc_ << count) | (value & ((1u << count) - 1));
    pending_ += count;
    while (pending_ >= 8) {
      pending_ -= 8;
      if (!Byte(static_cast<uint8_t>(acc_ >> pending_))) return false;
    }
    acc_ &= (1u << pending_) - 1;
    return true;
  }
  bool Finish() {
    if (pending_ > 0 && !Byte(static_cast<uint8_t>(acc_ << (8 - pending_)))) return false;
    pending_ = 0;
    return fill_ == 0 || Flush();
  }
  uint64_t Bytes() const { return bytes_; }

 private:
  bool Byte(uint8_t b) {
    buffer_[fill_++] = b;
    ++bytes_;
    return fill_ < kOutputBufferSize || Flush();
  }
  bool Flush() {
    const int32_t written = FileWrite(f_, buffer_.data(), static_cast<uint32_t>(fill_));
    if (written != fill_) return false;
    fill_ = 0;
    return true;
  }
  FileHandle f_;
  std::vector<uint8_t> buffer_;
  int32_t fill_ = 0;
  uint32_t acc_ = 0;
  int pending_ = 0;
  uint64_t bytes_ = 0;
};

struct CallerRun {
  CodecRun& run;
  void Progress(int64_t done, int64_t total) { run.Progress(done, total); }
  bool Stop() { return run.Stop(); }
};

}  // namespace

int64_t DictEncodeFile(DictState& state, FileHandle source, int64_t sourceSize, FileHandle output,
                       int32_t progressStep, CodecRun& run, int64_t* zeroFilled) {
  if (zeroFilled) *zeroFilled = 0;
  if (sourceSize < 1) return 0;
  DictStart(state);
  FillInput in(source, sourceSize);
  PieceWriter out(output);
  CallerRun caller{run};
  const int64_t r = dict_internal::Encode(state, in, out, caller, sourceSize, progressStep);
  if (zeroFilled) *zeroFilled = in.zeroFilled();
  return r;
}
