#include <cstdio>

#include "cli/commands.h"
#include "cli/translation.h"
#include "inspect/index_list.h"
#include "platform/file.h"
#include "platform/types.h"
#include "shell/message_ids.h"

namespace {

// The loader takes a short header as the format allows; a file named on
// the command line must at least hold a whole header with the version word.
bool LooksLikeIndexList(const char* path) {
  FileHandle f = FileOpen(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
  if (!IsOpenFile(f)) return true;  // the loader says why
  uint8_t header[kIndexHeaderSize];
  const int32_t n = FileRead(f, header, sizeof header);
  FileClose(f);
  return n == kIndexHeaderSize && (header[0] | (header[1] << 8)) == kIndexListVersion;
}

}  // namespace

int LoadIndexArgument(const std::string& word) {
  char path[kMaxPath];
  if (!WindowsPathArgument(word, path)) return kExitUsage;
  if (!InputFileExists(path, word)) return kExitUsage;
  if (!LooksLikeIndexList(path)) {
    ReportWithName(kMsgNotIndexList, word);
    return kExitFailed;
  }
  int r = IndexListLoad(path);
  if (r != kIndexOk) {
    fprintf(stderr, "tlbx: %s\n", TrFormat("the index list %s cannot be loaded (%d)", word.c_str(), r).c_str());
    return kExitFailed;
  }
  return kExitOk;
}
