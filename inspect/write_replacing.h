// Writes a file through a temporary file in the same folder that is renamed
// over the target only when everything was written, so a failed save leaves
// the old file whole.
#pragma once
#include "platform/file.h"

// body writes the content and returns false when a write failed.
// 0; 1011 when the temporary file cannot be made or the rename fails;
// 1013 when body or the close failed (the temporary file is deleted).
int WriteFileReplacing(const char* path, bool (*body)(FileHandle, void*), void* context);
