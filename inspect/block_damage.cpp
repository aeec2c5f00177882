/*
 * Reports a bad block id with the volume's current offset, or -1 when no file is open.
 */
#include "inspect/block_damage.h"

#include <cstdio>

#include "platform/file.h"

void ShowBadBlockId(Window owner, const SaveSet& s, uint16_t id) {
  char text[512];
  int64_t position = IsOpenFile(s.file) ? FileTell(s.file) : -1;
  std::snprintf(text, sizeof text, msg(42), static_cast<long>(position), static_cast<unsigned>(id));
  msgbox(owner, text, kBoxTitle, MB_ICONHAND);
}
