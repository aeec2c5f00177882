// FileNamePart: the name and extension of a path (what follows its last
// backslash, or its drive "X:"), copied into out (260 bytes). Lead-byte
// aware: a trail byte 0x5C is not a backslash.
#pragma once

void FileNamePart(const char* path, char* out);
