// The desktop notification at the end of an unattended procedure run:
// whether one is shown, and its texts (UTF-8, from the string table).
// Both front ends send it, each over its own D-Bus binding.
#pragma once
#include <cstdint>
#include <string>

#include "shell/run_outcome.h"

struct ProcedureNotice {
  std::string summary;  // the procedure file's name and the outcome (2150 to 2153)
  std::string body;     // the recipe (2154) when one did not complete, and the file's full path
  bool failure;         // anything but success: shown as critical
};

// choice: a NotifyChoice (settings/settings.h). Failures: every outcome
// but "ok".
bool ProcedureNoticeWanted(int32_t choice, const RunOutcome& outcome);

ProcedureNotice ProcedureNoticeOf(const RunOutcome& outcome);
