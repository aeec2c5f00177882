// The dictionary encoder on a source file for any thread: a dictionary of
// the caller's and buffers of its own, nothing process-wide. It reads the
// source in the input buffer's fills and writes the output in the output
// buffer's pieces, so that its calls on the two files, and where a failing
// read or write cuts in, are those of DictEncode; its bytes are DictEncode's.
#pragma once
#include <cstdint>

#include "compression/codec_run.h"
#include "compression/dict_state.h"
#include "platform/file.h"

// Encodes exactly sourceSize bytes of the source (zero bytes for what it no
// longer delivers, counted in *zeroFilled) into output. Returns the bytes
// written, 0 when sourceSize is below 1, -1 when a write failed, -2 when
// run.Stop() said so. Progress goes to run, every progressStep bytes of input.
int64_t DictEncodeFile(DictState& state, FileHandle source, int64_t sourceSize, FileHandle output,
                       int32_t progressStep, CodecRun& run, int64_t* zeroFilled);
