// The request every reference dialog (SSREF, PTREF, FILEREF) answers.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct RefRequest {
  int32_t mode = 0;                 // 1: drop the extension of the answer's name
  const char* mask = nullptr;       // pattern of the file list ("*.001"), SSREF and FILEREF
  char* result = nullptr;           // kMaxPath bytes: the answer
  const char* title = nullptr;      // replaces the dialog title (FILEREF), or null
  const char* initialName = nullptr;  // first content of the name field (FILEREF), or null
};

// The dialogs' end values.
constexpr int kRefConfirmed = 1;
constexpr int kRefCancelled = 2;
