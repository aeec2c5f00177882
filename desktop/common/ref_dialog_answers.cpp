/*
 * A first-in, first-out queue of prepared results, shared by the whole process, which Take uses up
 * one per call.
 */
#include "desktop/common/ref_dialog_answers.h"

#include <cstdio>
#include <deque>

#include "platform/types.h"

namespace {
struct QueuedAnswer {
  int result;
  std::string answer;
};
std::deque<QueuedAnswer> queued;
}  // namespace

void RefDialogAnswers::SetNextAnswer(int result, const std::string& answer) {
  queued.push_back({result, answer});
}

void RefDialogAnswers::Clear() { queued.clear(); }

size_t RefDialogAnswers::PendingAnswers() { return queued.size(); }

bool RefDialogAnswers::Take(RefRequest& request, int* result) {
  if (queued.empty()) return false;
  const QueuedAnswer next = queued.front();
  queued.pop_front();
  // The buffer is written only for a confirmed result; it must hold kMaxPath bytes, and a longer
  // answer is cut.
  if (next.result == kRefConfirmed && request.result)
    std::snprintf(request.result, kMaxPath, "%s", next.answer.c_str());
  *result = next.result;
  return true;
}
