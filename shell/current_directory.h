// SaveCurrentDirectory remembers the current directory in one slot (calls
// do not nest: a second call overwrites it) and, when path is given and
// not empty, changes to it; false when that change fails (the directory
// is remembered all the same). RestoreCurrentDirectory goes back to the
// remembered directory; false when nothing is remembered or it is gone.
#pragma once

bool SaveCurrentDirectory(const char* path = nullptr);
bool RestoreCurrentDirectory();
