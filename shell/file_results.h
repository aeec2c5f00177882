// The results of the file operations of index lists, procedure files and
// the output buffer, and of the loads that can run out of memory: 0 for
// success or one of these codes.
#pragma once

constexpr int kFileCannotOpen = 1011;   // the file cannot be opened or created
constexpr int kFileWriteFailed = 1013;  // a write, the flush or the close failed
constexpr int kFileReadFailed = 153;    // a read failed or a record is cut short
constexpr int kOutOfMemory = 8;
