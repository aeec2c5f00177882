#include "inspect/inspect_run_common.h"

#include "inspect/scaled_progress.h"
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

int InspectStopAsked(Window owner, int n) {
  if (!VtAbortRequest.load()) return 0;
  if (msgbox(owner, msg(n), kBoxTitle, MB_YESNO | MB_ICONQUESTION) == IDYES) return 1;
  VtAbortRequest.store(0);
  VtStatEnableCancel(1);
  return 0;
}

bool ReadStoredCode(uint32_t purpose, const SaveSetSource& src, uint16_t* code) {
  uint8_t b[2];
  if (SaveSetRead(purpose, b, 2, src) != 2) return false;
  *code = static_cast<uint16_t>(b[0] | (b[1] << 8));
  return true;
}
