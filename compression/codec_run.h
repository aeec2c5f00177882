// What an encoder on memory tells its caller while it runs: progress at
// the start, at each progress step of input and at the end, and a stop
// question after every item or code (true ends the encoding with -2). The
// caller decides what they mean: the run's dialogs on the run's thread, or
// a record for the run thread to replay.
#pragma once
#include <cstdint>

class CodecRun {
 public:
  virtual ~CodecRun() = default;
  virtual void Progress(int64_t done, int64_t total) = 0;
  virtual bool Stop() = 0;
};
