// Pieces the view, test and index-list runs share.
#pragma once
#include <cstdint>

#include "savesets/save_set.h"

// VtStatProgress with the open volume file's position and size.
void VolumeProgress(const SaveSet& s);
// The stop question (message n) when VtAbortRequest is set: 1 when the
// user stops; otherwise 0 (the flag cleared, Cancel enabled again).
int InspectStopAsked(Window owner, int n);
// Reads the 2-byte stored check code; false when it cannot be read whole.
bool ReadStoredCode(uint32_t purpose, const SaveSetSource& src, uint16_t* code);
