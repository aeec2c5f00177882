/*
 * Binds the LZSS coder templates to the process-wide input and output buffers, the save-set
 * reader, the check code and the dialogs. Each entry point prepares the shared state, wraps it in
 * a source and a sink, and lets the core pull and push through these. The adapters work on the
 * buffers in place where they can and fall back to the byte or block calls where a refill or flush
 * may be due. Coder states and buffers are shared, so no two calls may overlap.
 */
#include "compression/lzss.h"

#include <climits>
#include <cstring>

#include "compression/check_code.h"
#include "compression/lzss_decoder_core.h"
#include "compression/lzss_encoder_core.h"
#include "compression/output_buffer.h"
#include "savesets/input_buffer.h"
#include "savesets/save_set_reader.h"
#include "compression/stat_dialog_run.h"

LzssEncoderState LzssEncoder;
LzssDecoderState LzssDecoder;

namespace {

// Exactly `remaining` bytes of the source file; zero bytes once it ends early.
struct SourceFile {
  FileHandle file;
  uint32_t remaining;
  uint32_t* padded;
  bool ended = false;

  // A failed read counts as nothing delivered. With 10 bytes remaining and 4 read, 6 zero bytes
  // follow, *padded grows by 6 and the result is still 10.
  uint32_t ReadFirst(uint8_t* to, uint32_t n) {
    if (n > remaining) n = remaining;
    int32_t got = SrcRead(file, to, static_cast<int32_t>(n));
    if (got < 0) got = 0;
    if (static_cast<uint32_t>(got) < n) {
      ended = true;
      std::memset(to + got, 0, n - static_cast<uint32_t>(got));
      *padded += n - static_cast<uint32_t>(got);
    }
    remaining -= n;
    return n;
  }
  // The bytes SrcByteInline would hand out one by one from the current
  // fill; the last byte of a full fill is left to SrcByte, which refills.
  uint32_t Span(uint32_t n, const uint8_t** p) {
    if (ended) return 0;
    InputBufferState& b = InputBuffer;
    if (!b.filled) return 0;
    // With count 100 and pos 90, a last fill lends 10 bytes, any other fill 9.
    const int32_t avail = b.lastFill ? b.count - b.pos : b.count - b.pos - 1;
    if (avail <= 0) return 0;
    if (n > static_cast<uint32_t>(avail)) n = static_cast<uint32_t>(avail);
    if (n > remaining) n = remaining;
    *p = b.buffer + b.pos;
    b.pos += static_cast<int32_t>(n);
    remaining -= n;
    return n;
  }
  int Byte() {
    if (remaining == 0) return -1;
    --remaining;
    if (!ended) {
      int b = SrcByteInline(file);
      if (b >= 0) return b;
      // From here on neither Span nor Byte asks the file again.
      ended = true;
    }
    ++*padded;
    return 0;
  }
};

struct GroupsToFile {
  FileHandle file;
  bool Put(const uint8_t* group, uint32_t n) {
    OutputBufferState& o = OutputBuffer;
    // The test is strict: a group that would fill the buffer exactly goes through OutBytes.
    if (o.fill >= 0 && o.fill + static_cast<int32_t>(n) < kOutputBufferSize) {
      std::memcpy(o.buffer + o.fill, group, n);
      o.fill += static_cast<int32_t>(n);
      return true;
    }
    return OutBytes(file, group, static_cast<int32_t>(n)) == static_cast<int32_t>(n);
  }
  bool Finish() { return OutFlush(file) == 0; }
};

// The stored bytes of an entry through the save-set reader: whole spans of
// the input buffer while it is in use, else one byte per SaveSetByte.
struct StoredFromSaveSet {
  const SaveSetSource& source;
  uint8_t one = 0;
  bool inBuffer = false;

  // Lends buffered bytes without consuming them; the caller reports how far it got through
  // Consumed. A byte from SaveSetByte has already left the reader, so Consumed then has nothing to
  // move.
  bool Span(const uint8_t** p, const uint8_t** end) {
    if (ReadBuffered) {
      InputBufferState& b = InputBuffer;
      // The fill's last byte goes through SaveSetByte, which then refills.
      int32_t avail = b.filled ? (b.lastFill ? b.count - b.pos : b.count - b.pos - 1) : 0;
      if (avail > 0 && b.pos >= 0) {
        *p = b.buffer + b.pos;
        *end = *p + avail;
        inBuffer = true;
        return true;
      }
    }
    int c = SaveSetByte(kPurposeRestore, source);
    if (c < 0) return false;
    one = static_cast<uint8_t>(c);
    *p = &one;
    *end = &one + 1;
    inBuffer = false;
    return true;
  }
  void Consumed(const uint8_t* p) {
    if (inBuffer) InputBuffer.pos = static_cast<int32_t>(p - InputBuffer.buffer);
  }
};

// fill is a working copy taken at construction, so OutReset must run first; OutputBuffer.fill is
// out of date until Flush stores the copy.
struct OutputToFile {
  FileHandle file;
  uint8_t* buffer = OutputBuffer.buffer;
  int32_t fill = OutputBuffer.fill;
  int32_t capacity = kOutputBufferSize;
  bool Flush() {
    OutputBuffer.fill = fill;
    int r = OutFlush(file);
    fill = OutputBuffer.fill;
    return r == 0;
  }
  bool Finish() { return Flush(); }
};

}  // namespace

int64_t LzssEncode(Window owner, FileHandle source, uint32_t sourceSize, FileHandle output,
                   uint32_t progressStep) {
  OutReset();
  SrcReset();
  LzssEncoder.paddedBytes = 0;
  SourceFile src{source, sourceSize, &LzssEncoder.paddedBytes};
  GroupsToFile sink{output};
  StatDialogRun run(StatDialog::kSave, owner);
  return lzss_internal::EncodeStream(LzssEncoder, src, sink, run, sourceSize, progressStep);
}

int64_t LzssDecode(FileHandle output, uint32_t storedSize, uint32_t size, uint32_t progressStep,
                   Window owner, const SaveSetSource& source) {
  CheckCodeReset();
  OutReset();
  StoredFromSaveSet src{source};
  OutputToFile sink{output};
  StatDialogRun run(StatDialog::kLoad, owner);
  lzss_internal::Decoder decoder(LzssDecoder, src, sink, run, CheckCode.reg);
  int64_t result = decoder.Run(storedSize, size, progressStep);
  // A run that stops early may not have flushed, so the working count goes back to the shared
  // buffer on every result.
  OutputBuffer.fill = sink.fill;
  return result;
}
