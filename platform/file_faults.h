// Failures on demand, for tests: the n-th open, read, write, flush, close or
// rename of a file fails with a chosen error, optionally only for files
// whose host path contains a given text. Set like the test clock; while no
// fault is set, the file calls pay one relaxed load. Opens are FileOpen and
// the creation of a temporary file by GetTempFileName.
#pragma once
#include <cerrno>
#include <string>

enum class FileOperation { kOpen, kWrite, kFlush, kClose, kRename, kRead };

struct FileFault {
  FileOperation operation = FileOperation::kWrite;
  // The n-th matching call (from 1), counted from when the fault was set.
  int nth = 1;
  // The error the call fails with (LastError, or the returned error).
  // ENOSPC and EFBIG make a write report 0 bytes, as a full disk does.
  int error = EIO;
  // Only files whose host path contains this text; empty: every file.
  // A rename matches on either of its names.
  std::string pathContains;
  // Every matching call from the n-th on fails, not only the n-th.
  bool andLater = false;
};

// Adds a fault; several may be set at once (each counts its own calls).
void AddFileFaultForTesting(const FileFault& fault);
// Removes every fault and the count of those that fired.
void ClearFileFaultsForTesting();
// Calls failed by a fault since the last clear.
int FileFaultsFired();

// For the platform's own file calls: whether any fault is set (cheap), and
// the error this call is to fail with, 0 when it is to run. A rename
// passes both names.
bool AnyFileFaultSet();
int FileFaultFor(FileOperation operation, const std::string& hostPath,
                 const std::string& otherPath = std::string());
