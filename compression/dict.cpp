#include "compression/dict.h"

#include <cstring>

#include "compression/bit_stream.h"
#include "compression/check_code.h"
#include "compression/dict_codec_core.h"
#include "compression/dict_state.h"
#include "compression/output_buffer.h"
#include "savesets/input_buffer.h"
#include "savesets/save_set_reader.h"
#include "compression/stat_dialog_run.h"

DictSourceState DictSource;

namespace {

// The source file's first `size` bytes through the input buffer, a chunk
// at a time, zero-filled behind a source that ended early.
class FileInput {
 public:
  FileInput(FileHandle f, int64_t size) : f_(f), left_(size) {}
  bool Next(const uint8_t*& pos, const uint8_t*& end) {
    if (left_ <= 0) return false;
    int32_t want = left_ < kDictChunk ? static_cast<int32_t>(left_) : kDictChunk;
    int32_t got = ended_ ? 0 : SrcRead(f_, DictSource.chunk, want);
    if (got < want) {
      ended_ = true;
      if (got < 0) got = 0;
      std::memset(DictSource.chunk + got, 0, static_cast<size_t>(want - got));
      DictSource.zeroFilled += want - got;
    }
    left_ -= want;
    pos = DictSource.chunk;
    end = DictSource.chunk + want;
    return true;
  }

 private:
  FileHandle f_;
  int64_t left_;
  bool ended_ = false;
};

// The bits of the codes into the output buffer, most significant first, as
// the plain bit writer packs them. They gather in a register; while at least
// 8 bytes of room are left, every code stores 8 bytes in place and the fill
// moves on by the bytes completed, whatever their number (no test the
// processor would have to guess). Near the buffer's end the completed bytes
// go through OutByte, which writes the buffer out where the plain writer
// would; a partly filled last byte is completed with zero bits.
struct FileWriter {
  FileHandle f;
  uint64_t acc = 0;  // the top `pending` bits are not yet in the buffer
  int pending = 0;   // below 8 between codes
  uint64_t bytes = 0;
  bool Put(int count, uint32_t value) {
    acc |= static_cast<uint64_t>(value & ((1u << count) - 1)) << (64 - pending - count);
    pending += count;
    const int whole = pending >> 3;
    OutputBufferState& o = OutputBuffer;
    if (o.fill <= kOutputBufferSize - 8) {
      const uint64_t first = __builtin_bswap64(acc);
      std::memcpy(o.buffer + o.fill, &first, sizeof first);
      o.fill += whole;
    } else {
      for (int k = 0; k < whole; ++k)
        if (OutByte(f, static_cast<uint8_t>(acc >> (56 - 8 * k))) != 0) return false;
    }
    bytes += static_cast<uint64_t>(whole);
    acc <<= 8 * whole;
    pending &= 7;
    return true;
  }
  bool Finish() {
    if (pending > 0) {
      if (OutByte(f, static_cast<uint8_t>(acc >> 56)) != 0) return false;
      ++bytes;
      pending = 0;
    }
    return OutFlush(f) == 0;
  }
  uint64_t Bytes() const { return bytes; }
};

// The bit reader on the save set.
// Whole bytes are taken several at a time straight from the input buffer
// while at least 8 usable bytes wait there and 8 stored bytes remain; near
// either end bytes come one at a time, only when a code needs them, as the
// plain bit reader takes them. Every fetched byte goes to the check code.
struct SaveSetBits {
  const SaveSetSource& src;
  uint64_t acc = 0;  // the low `have` bits are unread, the first one highest
  int have = 0;
  int fetched = 0;          // bytes of the last fill from the buffer
  uint16_t regBefore[8]{};  // the check code before each of them
  int Get(int count) {
    if (have < count && !Fill(count)) return -1;
    have -= count;
    return static_cast<int>((acc >> have) & ((1u << count) - 1));
  }
  bool Fill(int count) {
    BitReaderState& r = BitReader;
    InputBufferState& b = InputBuffer;
    if (ReadBuffered && b.filled && r.bytesLeft >= 8) {
      const int32_t usable = b.lastFill ? b.count : b.count - 1;
      if (usable - b.pos >= 8) {
        const int k = (63 - have) >> 3;  // 6 or 7: have is below 16
        const uint8_t* p = b.buffer + b.pos;
        uint16_t reg = CheckCode.reg;
        for (int j = 0; j < k; ++j) {
          regBefore[j] = reg;
          acc = acc << 8 | p[j];
          reg = CheckCodeStep(reg, p[j]);
        }
        fetched = k;
        CheckCode.reg = reg;
        b.pos += k;
        r.bytesLeft -= k;
        have += 8 * k;
        return true;
      }
    }
    while (have < count) {
      if (r.bytesLeft <= 0) return false;
      const int c = SaveSetByteInline(kPurposeRestore, src);
      if (c < 0) return false;
      --r.bytesLeft;
      CheckCode.reg = CheckCodeStep(CheckCode.reg, static_cast<uint8_t>(c));
      acc = acc << 8 | static_cast<uint8_t>(c);
      have += 8;
    }
    return true;
  }
  // Whole bytes taken ahead and not yet needed go back to the input buffer
  // and out of the check code, so that a failed entry leaves the stream
  // where the plain bit reader would. Only the last fill can have left
  // whole bytes unread, and they are still in the buffer.
  void GiveBack() {
    const int unread = have >> 3;
    if (unread == 0) return;
    InputBuffer.pos -= unread;
    BitReader.bytesLeft += unread;
    CheckCode.reg = regBefore[fetched - unread];
    have -= 8 * unread;
  }
  // Stored bytes the codes did not need still belong to the entry's data:
  // the check code covers them and the stream goes on behind them.
  template <class Run>
  int Drain(Run& run) {
    for (int64_t i = 1; BitReader.bytesLeft > 0; ++i) {
      if ((i & 0xFFFF) == 0 && run.Stop()) return -3;
      int b = SaveSetByteInline(kPurposeRestore, src);
      if (b < 0) return -1;
      --BitReader.bytesLeft;
      CheckCode.reg = CheckCodeStep(CheckCode.reg, static_cast<uint8_t>(b));
    }
    return 0;
  }
};

// The output buffer; strings go straight into it while they fit.
struct FileOutput {
  FileHandle f;
  uint8_t* Reserve(uint32_t n) {
    OutputBufferState& o = OutputBuffer;
    if (o.fill < 0 || o.fill + static_cast<int32_t>(n) >= kOutputBufferSize) return nullptr;
    return o.buffer + o.fill;
  }
  void Commit(uint32_t n) { OutputBuffer.fill += static_cast<int32_t>(n); }
  bool Put(const uint8_t* s, int32_t n) { return OutBytes(f, s, n) == n; }
  bool Finish() { return OutFlush(f) == 0; }
};

}  // namespace

int64_t DictEncode(Window owner, FileHandle source, int64_t sourceSize, FileHandle output,
                   int32_t progressStep) {
  if (sourceSize < 1) return 0;
  OutReset();
  SrcReset();
  DictStart(Dict);
  BitWriterReset();
  DictSource.zeroFilled = 0;
  FileInput in(source, sourceSize);
  FileWriter out{output};
  StatDialogRun run(StatDialog::kSave, owner);
  return dict_internal::Encode(Dict, in, out, run, sourceSize, progressStep);
}

int64_t DictDecode(FileHandle output, int64_t storedSize, int64_t uncompressedSize,
                   int32_t progressStep, Window owner, const SaveSetSource& src) {
  CheckCodeReset();
  OutReset();
  if (storedSize < 1) return 0;
  DictStart(Dict);
  BitReaderReset(storedSize);
  SaveSetBits in{src};
  FileOutput out{output};
  StatDialogRun run(StatDialog::kLoad, owner);
  return dict_internal::Decode(Dict, in, out, run, uncompressedSize, progressStep);
}
