// The private messages of the information window and of the three status
// dialogs, each window's in one place, as the run services deliver them on
// the UI thread. A message to a window that is not open does nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shell/run_services.h"

// What UM_PROGRESS points to.
struct ProgressPair {
  int32_t done;
  int32_t total;
};

// UM_INFOLINE: wparam 0 and lparam a text, or wparam 1 and lparam the
// lines to add at once (const std::vector<std::string>*; one that begins
// with a NUL byte carries UTF-8, see InfoWindow::AddLines); UM_LOGOPEN, UM_LOGCLOSE (the log
// file, opened only while the window exists), UM_SAVEBACKLOG,
// UM_ENABLECLOSE (a non-zero wparam enables). Result 0.
intptr_t InfoWindowMessage(uint32_t message, uintptr_t wparam, intptr_t lparam);
// UM_SETFIELD (wparam the field id, 0 for VTSTAT's title; lparam the text),
// UM_PROGRESS (lparam a ProgressPair*), UM_ENABLECANCEL (a non-zero wparam
// enables).
// Result 0.
intptr_t StatusDialogMessage(StatDialog which, uint32_t message, uintptr_t wparam, intptr_t lparam);
