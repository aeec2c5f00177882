/*
 * Cuts a stream of blocks into volumes. The block writers build a head, a name or file details and
 * pass the bytes to SaveSetWrite, which counts them against s.remaining and moves to the next
 * volume when that is used up. The open file and the remaining count in the SaveSet are shared by
 * the calls, so blocks land in the order of the calls. WriteHeaderBlock bypasses this path and
 * writes straight to the open file.
 */
#include "savesets/save_set_writer.h"

#include <cstdio>
#include <cstring>

#include "savesets/file_info.h"
#include "savesets/media_volume.h"
#include "shell/message_ids.h"
#include "shell/run_result.h"
#include "shell/stop_question.h"

namespace {

void ShowShortWrite(Window owner, int32_t written, uint32_t requested) {
  char text[64];
  std::snprintf(text, sizeof text, "sts=%d, rqst=%d", static_cast<int>(written),
                static_cast<int>(requested));
  msgbox(owner, text, kBoxTitle, MB_ICONHAND);
  msgbox(owner, msg(kMsgDataWriteFailed), kBoxTitle, MB_ICONHAND);
}

int NextVolume(const WriterContext& w, SaveSet& s) {
  // Without job flags a local zero stands in, because OpenVolume takes a reference; whatever is
  // put there is dropped on return.
  uint32_t noFlags = 0;
  uint32_t& flags = w.flags ? *w.flags : noFlags;
  return OpenVolume(w.owner, s, flags, s.volumeNumber + 1, kPurposeBackup, w.saveSetName) == kRunOk ? 1
                                                                                                : 2;
}

}  // namespace

int SaveSetWrite(const void* data, uint32_t n, const WriterContext& w, SaveSet& s) {
  // Asked on every call before a byte is written, so a stop can fall between a block's head and
  // its name.
  if (UserStops(StatDialog::kSave, w.owner, kMsgStopBackup)) return kRunFailed;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t r = s.remaining;
  // Strictly greater, so a piece that fills the volume exactly takes the lower path: with 100 left
  // and 100 to write, all 100 go out, the next volume opens at once and the last write has 0
  // bytes.
  if (r > n) {
    int32_t written = FileWrite(s.file, p, n);
    if (written != static_cast<int32_t>(n)) {
      ShowShortWrite(w.owner, written, n);
      return kRunFailed;
    }
    s.remaining = r - n;
    return kRunOk;
  }
  if (!FileWriteAll(s.file, p, r)) {
    msgbox(w.owner, msg(kMsgDataWriteFailed), kBoxTitle, MB_ICONHAND);
    return kRunFailed;
  }
  p += r;
  n -= r;
  if (NextVolume(w, s) != kRunOk) return kRunFailed;
  // A rest larger than a whole new volume (never from pieces of 64 KiB)
  // fills it and goes on to the next one instead of overrunning it.
  while (n > s.remaining) {
    uint32_t part = s.remaining;
    if (!FileWriteAll(s.file, p, part)) return kRunFailed;
    p += part;
    n -= part;
    if (NextVolume(w, s) != kRunOk) return kRunFailed;
  }
  if (!FileWriteAll(s.file, p, n)) return kRunFailed;
  s.remaining -= n;
  return kRunOk;
}

int WriteHeaderBlock(uint32_t value, SaveSet& s) {
  // The value is stored low byte first: 0x12345678 becomes 78 56 34 12. The rest of the block is
  // zero.
  uint8_t header[kHeaderBlockSize] = {0x00, 0x02, 0x01, 0x00,
                                      static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                      static_cast<uint8_t>(value >> 16),
                                      static_cast<uint8_t>(value >> 24)};
  if (FileWrite(s.file, header, kHeaderBlockSize) != kHeaderBlockSize) return kRunFailed;
  // The count is unsigned, so it stops at 0 instead of wrapping; at 0 the next SaveSetWrite
  // changes the volume before its data goes out.
  s.remaining = s.remaining > kHeaderBlockSize ? s.remaining - kHeaderBlockSize : 0;
  return kRunOk;
}

namespace {

// Block head and name; a name that a reader would refuse is never written.
int WriteHeadAndName(uint16_t id, const char* path, const WriterContext& w, SaveSet& s) {
  const size_t length = std::strlen(path);
  // Checked before the head goes out, so a refused name leaves no lone head in the stream. The
  // length includes the closing zero byte: "abc" counts as 4.
  if (!ValidNameLength(static_cast<uint32_t>(length + 1))) {
    msgbox(w.owner, msg(kMsgDataWriteFailed), kBoxTitle, MB_ICONHAND);
    return kRunFailed;
  }
  uint8_t head[kBlockHeadSize];
  EncodeBlockHead(BlockHead{id, static_cast<uint16_t>(length + 1)}, head);
  if (SaveSetWrite(head, kBlockHeadSize, w, s) != kRunOk) return kRunFailed;
  return SaveSetWrite(path, static_cast<uint32_t>(length + 1), w, s);
}

}  // namespace

int WriteDirBlock(const char* path, const WriterContext& w, SaveSet& s) {
  return WriteHeadAndName(kDirBlockId, path, w, s);
}

int WriteFileBlock(const char* path, const FileInfo& info, const WriterContext& w, SaveSet& s) {
  if (WriteHeadAndName(kFileBlockId, path, w, s) != kRunOk) return kRunFailed;
  uint8_t raw[kFileInfoSize];
  EncodeFileInfo(info, raw);
  return SaveSetWrite(raw, kFileInfoSize, w, s);
}

int WriteEndBlock(const WriterContext& w, SaveSet& s) {
  static const uint8_t end[kBlockHeadSize] = {0xFF, 0xFF, 0x00, 0x00};
  return SaveSetWrite(end, kBlockHeadSize, w, s);
}
