// Saves a file through a temporary file in the same folder (0600), renamed
// over the target only when everything was written, flushed and closed, so
// a failed save leaves the old file whole and no temporary behind.
#pragma once
#include <functional>

#include "platform/file.h"

enum class ReplaceResult {
  kDone,
  kCannotCreate,   // the folder is unknown or the temporary file cannot be made
  kWriteFailed,    // body, the flush or the close failed
  kCannotReplace,  // the rename over the target failed
};

// body writes the content and returns false when a write failed.
ReplaceResult WriteFileReplacing(const char* path, const std::function<bool(FileHandle)>& body);
