/*
 * Feeds the open volume's read position to the progress bar and reads the check code stored behind
 * an entry's data.
 */
#include "inspect/inspect_run_common.h"

#include "shell/scaled_progress.h"
#include "platform/file.h"
#include "savesets/save_set_reader.h"
#include "shell/run_services.h"

void VolumeProgress(const SaveSet& s) {
  if (!IsOpenFile(s.file)) return;
  const int64_t position = FileTell(s.file);
  const int64_t size = FileSize(s.file);
  if (position < 0 || size < 0) return;
  ScaledProgress(VtStatProgress, static_cast<uint64_t>(position), static_cast<uint64_t>(size));
}

bool ReadStoredCode(uint32_t purpose, const SaveSetSource& src, uint16_t* code) {
  uint8_t b[2];
  // A short read leaves *code untouched; the bytes 34 12 give 0x1234.
  if (SaveSetRead(purpose, b, 2, src) != 2) return false;
  *code = static_cast<uint16_t>(b[0] | (b[1] << 8));
  return true;
}
