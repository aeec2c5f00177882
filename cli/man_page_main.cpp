// Writes the man page tlbx(1) in one language: tlbx_man OUT.1 en|ja.
// Run where the build put it, beside tlbx and its catalogues.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/man_page.h"
#include "cli/translation.h"
#include "shell/string_resources.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage: tlbx_man OUT.1 en|ja\n", stderr);
    return 2;
  }
  if (strcmp(argv[2], "en") == 0) {
    setenv("LC_ALL", "C", 1);
    unsetenv("LANGUAGE");
  } else {
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANGUAGE", argv[2], 1);
  }
  StartTranslation();
  std::string version = StringResourceUtf8(1);
  if (version.rfind("Version ", 0) == 0) version = version.substr(8);
  FILE* out = fopen(argv[1], "wb");
  if (out == nullptr) {
    perror(argv[1]);
    return 1;
  }
  const std::string page = ManPage(version);
  const bool written = fwrite(page.data(), 1, page.size(), out) == page.size();
  if (fclose(out) != 0 || !written) {
    perror(argv[1]);
    return 1;
  }
  return 0;
}
