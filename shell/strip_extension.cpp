/*
 * Ends the string at the last component's last dot: "a.b\c.tar.gz" becomes "a.b\c.tar".
 */
#include "shell/strip_extension.h"

#include "platform/code_page.h"

void StripExtension(char* path) {
  char* name = path;
  if (const char* last = FindLastChar(path, '\\')) name = path + (last - path) + 1;
  const char* dot = FindLastChar(name, '.');
  if (dot && dot != name) name[dot - name] = '\0';
}
