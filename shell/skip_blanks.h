// SkipBlanks: the position of the first character of text that is not a
// space (the terminating NUL when there is none).
#pragma once

const char* SkipBlanks(const char* text);
char* SkipBlanks(char* text);
