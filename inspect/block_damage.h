// The damaged-save-set checks every block loop shares: message 2042 for a
// block the loop cannot go on from, and the test of a block head's name
// length (a name of 0 or more than 260 bytes cannot come from a writer).
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "savesets/save_set.h"
#include "shell/run_services.h"

// Message 2042 with the open volume file's current position and the id,
// MB_ICONHAND.
void ShowBadBlockId(Window owner, const SaveSet& s, uint16_t id);

inline bool NameLengthDamaged(uint16_t length) { return length == 0 || length > kMaxPath; }
// The name read for a block: its last byte must be the terminating zero.
inline bool NameTerminated(const char* name, uint16_t length) { return name[length - 1] == 0; }
