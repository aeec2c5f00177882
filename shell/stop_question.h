// The stop question every run asks when its status dialog's Cancel button
// has raised the dialog's AbortRequest flag.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/types.h"
#include "shell/message_ids.h"
#include "shell/run_services.h"

inline std::atomic<int32_t>& AbortRequestOf(StatDialog which) {
  switch (which) {
    case StatDialog::kSave: return SaveAbortRequest;
    case StatDialog::kLoad: return LoadAbortRequest;
    case StatDialog::kVt: break;
  }
  return VtAbortRequest;
}

// Message `question` as a Yes/No box: Yes gives true (the run stops); No
// clears the dialog's flag, enables its Cancel button again and gives false.
bool AskStopQuestion(StatDialog which, Window owner, MessageId question);

// With the dialog's flag clear: false at once, one flag test, so the
// codecs may ask it per code. Otherwise AskStopQuestion.
inline bool UserStops(StatDialog which, Window owner, MessageId question) {
  return AbortRequestOf(which).load(std::memory_order_relaxed) &&
         AskStopQuestion(which, owner, question);
}

// The text is one of the runs' stop questions (2035, 2049, 2050, 2111).
bool IsStopQuestionText(const char* text);
