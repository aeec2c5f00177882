// The two settings the media layer reads (TLBX32.INI, section Generic).
// Zero until the configuration file is loaded; set by whoever loads it.
#pragma once
#include <cstdint>

extern int32_t BeepOnMediaExchange;
extern int32_t MediaEjectOnMediaChange;
