/*
 * Cuts the file name out of a path, with a length limit.
 */
#include "shell/file_name_part.h"

#include <cstring>

#include "platform/code_page.h"
#include "platform/types.h"

void FileNamePart(const char* path, char* out) {
  const char* name = path;
  if (const char* last = FindLastChar(path, '\\')) {
    name = last + 1;
  } else if (path[0] != '\0' && !IsLeadByte(static_cast<unsigned char>(path[0])) &&
             path[1] == ':') {
    name = path + 2;
  }
  size_t n = strlen(name);
  if (n > static_cast<size_t>(kMaxPath) - 1) n = kMaxPath - 1;
  memcpy(out, name, n);
  out[n] = '\0';
}
