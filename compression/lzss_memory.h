// The LZSS codec (method 1) on memory: the same encoder and decoder as on
// files and save sets, without I/O, progress or stop questions (benchmarks,
// fuzzing, tests). The caller owns the coder state.
#pragma once
#include <cstdint>
#include <vector>

#include "compression/codec_run.h"
#include "compression/lzss_state.h"

// Appends the entry data of `size` bytes to *out; returns its length.
int64_t LzssEncodeBuffer(LzssEncoderState& state, const uint8_t* data, uint32_t size,
                         std::vector<uint8_t>* out);
// The same, reporting to run as the encoder on files reports to the run's
// dialogs (progress every progressStep bytes of input); -2 when run.Stop()
// said so.
int64_t LzssEncodeBuffer(LzssEncoderState& state, const uint8_t* data, uint32_t size,
                         std::vector<uint8_t>* out, uint32_t progressStep, CodecRun& run);
// Decodes storedSize bytes, appending at most size bytes to *out (room for
// size bytes is taken at once; size must be below 2 GiB, else -1); *checkCode
// gets the check code of the stored bytes. Returns the bytes output.
int64_t LzssDecodeBuffer(LzssDecoderState& state, const uint8_t* data, uint32_t storedSize,
                         uint32_t size, std::vector<uint8_t>* out, uint16_t* checkCode);
