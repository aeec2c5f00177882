#include "compression/dict.h"

#include <cstring>

#include "compression/bit_stream.h"
#include "compression/check_code.h"
#include "compression/dict_state.h"
#include "compression/output_buffer.h"
#include "savesets/input_buffer.h"
#include "savesets/save_set_reader.h"

DictSourceState DictSource;

namespace {

// Progress calls carry 32-bit counts; sizes of 2 GiB and more pass as
// their unsigned bit pattern.
int32_t ProgressCount(int64_t n) { return static_cast<int32_t>(static_cast<uint32_t>(n)); }

// Hands out the source's first sourceSize bytes a chunk at a time.
class SourceChunks {
 public:
  SourceChunks(FileHandle f, int64_t size) : f_(f), left_(size) {}

  // Refills [pos, end); false when all sourceSize bytes have been taken.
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

int WriteCode(DictState& d, FileHandle out, uint16_t code) {
  if (code < kDictFirstString) return PutBitsInline(out, 9, code);
  const int32_t used = d.nextCode - kDictFirstString;
  while (d.limit <= used) {
    ++d.width;
    d.limit *= 2;
  }
  return PutBitsInline(out, 1 + d.width, (1u << d.width) | (code - kDictFirstString));
}

// Yes: the run stops. No: it goes on, the Cancel button enabled again.
bool UserStops(Window owner, std::atomic<int32_t>& request, int question, void (*enableCancel)(int)) {
  if (!request.load(std::memory_order_relaxed)) return false;
  if (msgbox(owner, msg(question), kBoxTitle, MB_YESNO | MB_ICONQUESTION) == IDYES) return true;
  request.store(0);
  enableCancel(1);
  return false;
}

}  // namespace

int64_t DictEncode(Window owner, FileHandle source, int64_t sourceSize, FileHandle output,
                   int32_t progressStep) {
  if (sourceSize < 1) return 0;
  DictState& d = Dict;
  OutReset();
  SrcReset();
  DictStart(d);
  BitWriterReset();
  DictSource.zeroFilled = 0;
  SaveStatProgress(0, ProgressCount(sourceSize));
  int64_t mark = progressStep;
  int64_t consumed = 0;
  uint16_t prev = kDictNil;

  SourceChunks chunks(source, sourceSize);
  const uint8_t* pos = nullptr;
  const uint8_t* end = nullptr;
  if (!chunks.Next(pos, end)) return 0;
  DictWalk w;
  bool more = true;
  while (more) {
    DictWalkStart(d, w, *pos++);
    for (;;) {
      if (pos == end && !chunks.Next(pos, end)) {
        more = false;
        break;
      }
      if (!DictWalkStep(d, w, *pos)) break;
      ++pos;
    }
    if (WriteCode(d, output, w.code) != 0) return -1;
    if (prev != kDictNil) DictLearn(d, prev, w.bytes, w.length);
    prev = w.code;
    consumed += w.length;
    if (mark < consumed) {
      SaveStatProgress(ProgressCount(consumed), ProgressCount(sourceSize));
      mark += progressStep;
    }
    if (UserStops(owner, SaveAbortRequest, 35, SaveStatEnableCancel)) return -2;
  }
  if (FinishBits(output) != 0) return -1;
  if (OutFlush(output) != 0) return -1;
  SaveStatProgress(ProgressCount(sourceSize), ProgressCount(sourceSize));
  return static_cast<int64_t>(BitWriter.bytesEmitted);
}

int64_t DictDecode(FileHandle output, int64_t storedSize, int64_t uncompressedSize,
                   int32_t progressStep, Window owner, const SaveSetSource& src) {
  CheckCodeReset();
  OutReset();
  if (storedSize < 1) return 0;
  DictState& d = Dict;
  DictStart(d);
  BitReaderReset(storedSize);
  int64_t mark = progressStep;
  int64_t done = 0;
  uint16_t prev = kDictNil;
  OutputBufferState& out = OutputBuffer;
  uint8_t spare[kDictLongest];

  while (done < uncompressedSize) {
    if (UserStops(owner, LoadAbortRequest, 111, LoadStatEnableCancel)) return -3;
    if (d.nextCode - kDictFirstString >= d.limit) {
      ++d.width;
      d.limit *= 2;
    }
    const int flag = GetBitsInline(src, 1);
    if (flag < 0) return -1;
    const int bits = GetBitsInline(src, flag ? d.width : 8);
    if (bits < 0) return -1;
    const int code = flag ? bits + kDictFirstString : bits;
    if (code >= d.nextCode) return -1;

    const int64_t room = uncompressedSize - done;
    const uint32_t n = d.length[code];
    const uint8_t* s;
    if (n <= room && out.fill + static_cast<int32_t>(n) < kOutputBufferSize) {
      uint8_t* at = out.buffer + out.fill;
      DictExpand(d, static_cast<uint16_t>(code), at);
      out.fill += static_cast<int32_t>(n);
      s = at;
    } else {
      DictExpand(d, static_cast<uint16_t>(code), spare);
      const int32_t put = n <= room ? static_cast<int32_t>(n) : static_cast<int32_t>(room);
      if (OutBytes(output, spare, put) != put) return -1;
      s = spare;
    }
    if (prev != kDictNil) DictLearn(d, prev, s, n);
    prev = static_cast<uint16_t>(code);
    done += n <= room ? n : room;
    if (mark <= done) {
      LoadStatProgress(ProgressCount(done), ProgressCount(uncompressedSize));
      mark += progressStep;
    }
  }
  // Stored bytes the codes did not need still belong to the entry's data:
  // the check code covers them and the stream goes on behind them.
  for (int64_t i = 1; BitReader.bytesLeft > 0; ++i) {
    if ((i & 0xFFFF) == 0 && UserStops(owner, LoadAbortRequest, 111, LoadStatEnableCancel)) return -3;
    int b = SaveSetByteInline(kPurposeRestore, src);
    if (b < 0) return -1;
    --BitReader.bytesLeft;
    CheckCode.reg = CheckCodeStep(CheckCode.reg, static_cast<uint8_t>(b));
  }
  if (OutFlush(output) != 0) return -1;
  LoadStatProgress(ProgressCount(uncompressedSize), ProgressCount(uncompressedSize));
  return done;
}
