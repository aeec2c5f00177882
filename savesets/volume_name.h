// Output files (index lists, text exports, procedures, back logs) are
// never written over a volume of a save set.
#pragma once

// True when path names a volume: NAME.nnn (a dot and three or more digits)
// of the save set saveSetName in its folder (null or empty: no set), or an
// existing file NAME.nnn whose header block says it is volume nnn (0x02 at
// offset 1, nnn at offset 2). Names are compared without regard to case.
bool NamesSaveSetVolume(const char* path, const char* saveSetName);
