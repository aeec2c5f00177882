// Pieces the view, test and index-list runs share.
#pragma once
#include <cstdint>

#include "savesets/save_set.h"

// VtStatProgress with the open volume file's position and size.
void VolumeProgress(const SaveSet& s);
