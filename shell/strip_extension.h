// StripExtension: removes the extension of the path's last component in
// place, from its last dot on. Dots in directory names do not count, nor
// does a dot that begins the name (".profile" keeps its name). Lead-byte
// aware.
#pragma once

void StripExtension(char* path);
