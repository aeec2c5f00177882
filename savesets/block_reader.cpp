#include "savesets/block_reader.h"

#include <cstdio>

#include "platform/file.h"
#include "savesets/save_set_reader.h"
#include "shell/message_ids.h"
#include "shell/run_result.h"
#include "shell/run_services.h"

BlockKind ReadNextBlock(uint32_t purpose, SaveSetBlock* block, const SaveSetSource& src) {
  block->head = BlockHead{0, 0};
  block->position = -1;
  block->name[0] = '\0';
  if (ReadBlockHead(purpose, &block->head, src) != kRunOk) {
    block->head = BlockHead{0, 0};
    return BlockKind::kReadFailed;
  }
  const FileHandle f = src.saveSet->file;
  block->position = IsOpenFile(f) ? FileTell(f) : -1;
  const uint16_t id = block->head.id;
  if (id == kEndBlockId) return BlockKind::kEnd;
  if (id != kFileBlockId && id != kDirBlockId) return BlockKind::kDamaged;
  bool damaged = false;
  if (ReadBlockName(purpose, block->name, block->head.nameLength, src, &damaged) != kRunOk)
    return damaged ? BlockKind::kDamaged : BlockKind::kReadFailed;
  if (id == kDirBlockId) return BlockKind::kDirectory;
  uint8_t raw[kFileInfoSize];
  if (SaveSetRead(purpose, raw, kFileInfoSize, src) != kFileInfoSize) return BlockKind::kReadFailed;
  block->info = DecodeFileInfo(raw);
  return BlockKind::kFile;
}

void ShowDamagedBlock(Window owner, const SaveSetBlock& block) {
  char text[512];
  std::snprintf(text, sizeof text, msg(kMsgBadBlockId), static_cast<long>(block.position),
                static_cast<unsigned>(block.head.id));
  msgbox(owner, text, kBoxTitle, MB_ICONHAND);
}
