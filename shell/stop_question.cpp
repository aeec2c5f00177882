#include "shell/stop_question.h"

namespace {

std::atomic<int32_t>& Flag(StatDialog which) {
  switch (which) {
    case StatDialog::kSave: return SaveAbortRequest;
    case StatDialog::kLoad: return LoadAbortRequest;
    case StatDialog::kVt: break;
  }
  return VtAbortRequest;
}

void EnableCancel(StatDialog which) {
  switch (which) {
    case StatDialog::kSave: SaveStatEnableCancel(1); return;
    case StatDialog::kLoad: LoadStatEnableCancel(1); return;
    case StatDialog::kVt: VtStatEnableCancel(1); return;
  }
}

}  // namespace

bool UserStops(StatDialog which, Window owner, int question) {
  std::atomic<int32_t>& flag = Flag(which);
  if (!flag.load(std::memory_order_relaxed)) return false;
  if (msgbox(owner, msg(question), kBoxTitle, MB_YESNO | MB_ICONQUESTION) == IDYES) return true;
  flag.store(0);
  EnableCancel(which);
  return false;
}
