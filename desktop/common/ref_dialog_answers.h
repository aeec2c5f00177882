// Answers for the reference dialogs given by tests of the dialogs' callers.
#pragma once
#include <string>

#include "shell/ref_request.h"

// The next SSREF, PTREF or FILEREF returns this result (and for 1 this answer) without being shown.
class RefDialogAnswers {
 public:
  static void SetNextAnswer(int result, const std::string& answer = {});
  static void Clear();
  static size_t PendingAnswers();
  // Used by the three dialogs: true with the queued answer taken.
  static bool Take(RefRequest& request, int* result);
};
