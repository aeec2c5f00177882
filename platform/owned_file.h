// An open file closed when its owner goes out of scope, so that a function
// with several ways out closes it on each of them.
#pragma once

#include "platform/file.h"

class OwnedFile {
 public:
  explicit OwnedFile(FileHandle f = kInvalidFile) : f_(f) {}
  ~OwnedFile() { Close(); }
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;

  // Closes what was open and takes f.
  void Reset(FileHandle f) {
    Close();
    f_ = f;
  }
  FileHandle get() const { return f_; }
  bool IsOpen() const { return IsOpenFile(f_); }
  // Closes now: 0 or the system error (0 when nothing was open).
  int Close() {
    if (!IsOpenFile(f_)) return 0;
    const int r = FileClose(f_);
    f_ = kInvalidFile;
    return r;
  }

 private:
  FileHandle f_;
};
