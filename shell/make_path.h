// MakePath: creates every missing directory of a Windows path, component
// by component from the root. Mode 1 first drops the file name part (all
// after the last backslash); any other mode drops one trailing backslash.
// The drive component ("C:", the root) is never created. True when the
// whole directory exists afterwards.
#pragma once

bool MakePath(int mode, const char* path);
