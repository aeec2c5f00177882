// The LZSS codec (method 1) on files and save sets; the format and the
// coder states are in compression/lzss_state.h.
//
// LzssEncode reads exactly sourceSize bytes through SrcRead/SrcByte (zero
// bytes stand in for what a shrunken source no longer holds, counted in
// LzssEncoder.paddedBytes) and writes through the output buffer. Result:
// bytes written, 0 for an empty source, -1 when a write failed, -2 when
// the user stopped the backup (message 2035 answered Yes).
//
// LzssDecode reads storedSize bytes with SaveSetByte (purpose 2), adds each
// to the check code (reset first; the caller reads CheckCodeValue), and
// writes at most size bytes through the output buffer, whatever the data
// say. Result: bytes output, 0 when storedSize is 0, -1 when the save set
// could not be read or the output not written, -3 when the user stopped
// the restore (message 2111 answered Yes).
//
// Both flush the output buffer before a normal return and report progress
// (SaveStatProgress / LoadStatProgress) at the start, at most once per item
// as each progress step is passed, and at the end.
//
// compression/lzss_memory.h runs the same code on memory.
#pragma once
#include <cstdint>

#include "compression/lzss_state.h"
#include "platform/file.h"
#include "savesets/save_set.h"
#include "shell/run_services.h"

extern LzssEncoderState LzssEncoder;
extern LzssDecoderState LzssDecoder;

int64_t LzssEncode(Window owner, FileHandle source, uint32_t sourceSize, FileHandle output,
                   uint32_t progressStep);
int64_t LzssDecode(FileHandle output, uint32_t storedSize, uint32_t size, uint32_t progressStep,
                   Window owner, const SaveSetSource& source);
