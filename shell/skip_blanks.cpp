/*
 * Steps over leading spaces; a tab or the NUL stops it.
 */
#include "shell/skip_blanks.h"

const char* SkipBlanks(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

char* SkipBlanks(char* text) {
  while (*text == ' ') ++text;
  return text;
}
