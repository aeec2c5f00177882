/*
 * Shows how far the open volume file has been read, and leaves the bar alone when that cannot be
 * told.
 */
#include "inspect/inspect_run_common.h"

#include "shell/scaled_progress.h"
#include "platform/file.h"
#include "shell/run_services.h"

void VolumeProgress(const SaveSet& s) {
  if (!IsOpenFile(s.file)) return;
  const int64_t position = FileTell(s.file);
  const int64_t size = FileSize(s.file);
  // Cast to uint64_t, a negative value would become a huge count.
  if (position < 0 || size < 0) return;
  ScaledProgress(VtStatProgress, static_cast<uint64_t>(position), static_cast<uint64_t>(size));
}
