// The media request a run sends when it needs the next volume of a save
// set: UM_MEDIAREQUEST to the installed run host, which runs the media
// dialog on the record.
#pragma once
#include "savesets/save_set.h"

// s.status is 2 (cancelled) unless the host answers: 1 when a volume was
// accepted (s.directory, s.remaining and s.fileName then name it).
void SendMediaRequest(Window owner, SaveSet& s);
