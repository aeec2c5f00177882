/*
 * Defines the two media settings, both off until a loader sets them.
 */
#include "savesets/media_settings.h"

int32_t BeepOnMediaExchange = 0;
int32_t MediaEjectOnMediaChange = 0;
