// The dictionary codec (method 2) on memory: the same loops as on files and
// save sets, with a dictionary of the caller's, without I/O, progress or
// stop questions (benchmarks, fuzzing, tests).
#pragma once
#include <cstdint>
#include <vector>

#include "compression/codec_run.h"
#include "compression/dict_state.h"

// Appends the entry data of `size` bytes to *out; returns its length.
int64_t DictEncodeBuffer(DictState& state, const uint8_t* data, uint32_t size,
                         std::vector<uint8_t>* out);
// The same, reporting to run as the encoder on files reports to the run's
// dialogs (progress every progressStep bytes of input); -2 when run.Stop()
// said so.
int64_t DictEncodeBuffer(DictState& state, const uint8_t* data, uint32_t size,
                         std::vector<uint8_t>* out, int32_t progressStep, CodecRun& run);
// Decodes storedSize bytes, appending at most size bytes to *out (on
// failure what was decoded before it may stay); *checkCode gets the check
// code of all stored bytes. Returns the bytes output, or -1 for damaged
// data.
int64_t DictDecodeBuffer(DictState& state, const uint8_t* data, uint32_t storedSize, uint32_t size,
                         std::vector<uint8_t>* out, uint16_t* checkCode);
