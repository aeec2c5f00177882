// What a codec reports on the run thread of a backup or a restore, shown
// where the run shows it: progress in the run's status dialog (SAVESTAT or
// LOADSTAT) and, after each of the codec's checks, the run's stop question
// (message 2035 for a backup, its restore twin for a restore). The file
// codecs and the backup's own packing of an entry all report through it.
#pragma once
#include <cstdint>

#include "compression/codec_run.h"
#include "shell/message_ids.h"
#include "shell/run_services.h"
#include "shell/scaled_progress.h"
#include "shell/stop_question.h"

// final: the codecs' loops, instantiated for this type, call it directly.
class StatDialogRun final : public CodecRun {
 public:
  // dialog: StatDialog::kSave (a backup) or StatDialog::kLoad (a restore).
  StatDialogRun(StatDialog dialog, Window owner) : dialog_(dialog), owner_(owner) {}
  void Progress(int64_t done, int64_t total) override {
    ScaledProgress(dialog_ == StatDialog::kSave ? SaveStatProgress : LoadStatProgress, done, total);
  }
  bool Stop() override {
    return UserStops(dialog_, owner_, dialog_ == StatDialog::kSave ? kMsgStopBackup : kMsgStopRestore);
  }

 private:
  StatDialog dialog_;
  Window owner_;
};
