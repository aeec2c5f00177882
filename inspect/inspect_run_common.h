// Pieces the view, test and index-list runs share.
#pragma once
#include <cstdint>

#include "savesets/save_set.h"

// VtStatProgress with the open volume file's position and size.
void VolumeProgress(const SaveSet& s);
// Reads the 2-byte stored check code; false when it cannot be read whole.
bool ReadStoredCode(uint32_t purpose, const SaveSetSource& src, uint16_t* code);
