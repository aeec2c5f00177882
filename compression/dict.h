// The dictionary codec (method 2): an entry's data as codes of the
// dictionary of compression/dict_state.h, written with the bit writer.
//
// DictEncode reads exactly sourceSize bytes of the source (through the
// input buffer, which it resets), zero bytes standing in for any the source
// no longer has, and returns the bytes written to output: 0 at once when
// sourceSize is below 1, -1 when a write failed, -2 when the user stopped
// the backup. Progress goes to SAVESTAT from 0 to sourceSize.
//
// DictDecode reads the entry's stored data from the save set and writes at
// most uncompressedSize bytes to output. It reads exactly storedSize bytes
// and adds every one to the check code (which it resets), so that the
// stored check code follows. It returns the bytes written, -1 when the save
// set cannot be read, the stored data end before the output is complete, a
// code arrives that is not yet in the dictionary (nothing of it is written)
// or the output cannot be written, and -3 when the user stopped the restore.
// Progress goes to LOADSTAT. Both flush the output buffer before they
// return normally and use the process-wide dictionary and bit states.
//
// compression/dict_memory.h runs the same loops on memory.
#pragma once
#include <cstdint>

#include "compression/dict_state.h"
#include "platform/file.h"
#include "savesets/save_set.h"
#include "shell/run_services.h"

constexpr int32_t kDictChunk = 65536;

// The encoder's view of its source.
struct DictSourceState {
  uint8_t chunk[kDictChunk];
  // Zero bytes that stood in for a source that ended early, in the last
  // encoding.
  int64_t zeroFilled;
};

extern DictSourceState DictSource;

int64_t DictEncode(Window owner, FileHandle source, int64_t sourceSize, FileHandle output,
                   int32_t progressStep);

int64_t DictDecode(FileHandle output, int64_t storedSize, int64_t uncompressedSize,
                   int32_t progressStep, Window owner, const SaveSetSource& src);
