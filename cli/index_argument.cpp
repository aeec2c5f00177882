#include <cstdio>

#include "cli/commands.h"
#include "inspect/index_list.h"
#include "platform/types.h"

int LoadIndexArgument(const std::string& word) {
  char path[kMaxPath];
  if (!WindowsPathArgument(word, path)) return kExitUsage;
  int r = IndexListLoad(path);
  if (r != kIndexOk) {
    fprintf(stderr, "tlbx: the index list %s cannot be loaded (%d)\n", word.c_str(), r);
    return kExitFailed;
  }
  return kExitOk;
}
