/*
 * Splits a save set's byte stream into blocks and turns the ways it can break off into messages
 * and a run result. ReadNextBlock reads head, name and file info in stream order, so a caller must
 * consume a file's data before asking for the next block. When a head cannot be read, the volume
 * state kept in SaveSet and a search of the volume folder decide between a cut-short set and a
 * failed read. The report functions clear unopenedVolume, so one missing volume is not reported
 * twice.
 */
#include "savesets/block_reader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"
#include "platform/find_file.h"
#include "savesets/input_buffer.h"
#include "savesets/media_volume.h"
#include "savesets/save_set_reader.h"
#include "shell/message_ids.h"
#include "shell/run_result.h"
#include "shell/run_services.h"

namespace {

// The folder the volumes were read from: the one last confirmed, else the
// save set's own.
const char* VolumeFolder(const SaveSet& s) { return LastMediaDir[0] ? LastMediaDir : s.directory; }

// A volume file numbered k or higher in the folder of the volumes.
bool VolumeFromExists(const SaveSet& s, uint32_t k) {
  char pattern[kMaxPath];
  const int n = std::snprintf(pattern, sizeof pattern, "%s%s.*", VolumeFolder(s), s.baseName);
  if (n < 0 || n >= kMaxPath) return false;
  const size_t baseLength = std::strlen(s.baseName);
  DirectoryListing listing;
  FindData found;
  for (bool more = listing.First(pattern, &found); more; more = listing.Next(&found)) {
    if (found.attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const char* number = found.name + baseLength + 1;
    // At least a dot and three digits must follow the base name: with base name SET and k = 3,
    // SET.004 counts, while SET.02 is too short and SET.002 too low.
    if (std::strlen(found.name) < baseLength + 4 || found.name[baseLength] != '.') continue;
    bool digits = true;
    for (const char* c = number; *c; ++c) digits = digits && std::isdigit(static_cast<unsigned char>(*c));
    if (digits && std::strtoul(number, nullptr, 10) >= k) return true;
  }
  return false;
}

// The message text serves as the format, so it must hold one %s and no other conversion.
void LineWithName(MessageId n, const char* name) {
  char line[1024];
  std::snprintf(line, sizeof line, msg(n), name);
  InfoLine(line);
}

}  // namespace

BlockKind ReadNextBlock(uint32_t purpose, SaveSetBlock* block, const SaveSetSource& src) {
  block->head = BlockHead{0, 0};
  block->position = -1;
  block->name[0] = '\0';
  if (ReadBlockHead(purpose, &block->head, src) != kRunOk) {
    block->head = BlockHead{0, 0};
    const SaveSet& s = *src.saveSet;
    // With volume 3 unopened, finding SET.005 makes this a failed read, since the set goes on
    // after a gap.
    if (s.unopenedVolume != 0 && s.unopenedAtReadStart && !VolumeFromExists(s, s.unopenedVolume))
      return BlockKind::kEndMissing;
    return BlockKind::kReadFailed;
  }
  const FileHandle f = src.saveSet->file;
  // Reading a name that the input buffer holds whole leaves the file where
  // it is: the position is then taken only for the blocks that show it.
  const InputBufferState& b = InputBuffer;
  const int32_t nameLength = static_cast<int32_t>(block->head.nameLength & 0xFFFF);
  // A name that must be refilled moves the file, so its position is taken beforehand: with count
  // 100 and pos 90, a 12-byte name does not fit.
  const bool later = ReadBuffered && b.filled && b.count - b.pos >= nameLength;
  auto taken = [&](BlockKind kind) {
    if (later) block->position = IsOpenFile(f) ? FileTell(f) : -1;
    return kind;
  };
  if (!later) block->position = IsOpenFile(f) ? FileTell(f) : -1;
  const uint16_t id = block->head.id;
  if (id == kEndBlockId) return taken(BlockKind::kEnd);
  if (id != kFileBlockId && id != kDirBlockId) return taken(BlockKind::kDamaged);
  bool damaged = false;
  if (ReadBlockName(purpose, block->name, block->head.nameLength, src, &damaged) != kRunOk)
    return damaged ? taken(BlockKind::kDamaged) : BlockKind::kReadFailed;
  if (id == kDirBlockId) return BlockKind::kDirectory;
  uint8_t raw[kFileInfoSize];
  // The info is not cleared on entry, so it is valid only when kFile is returned.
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

void ReportMissingEnd(SaveSet& s) {
  char last[kMaxPath];
  // Needs a nonzero unopenedVolume, which kEndMissing guarantees; 4 names volume 003.
  if (!FormVolumeName(VolumeFolder(s), s.baseName, s.unopenedVolume - 1, last)) last[0] = '\0';
  LineWithName(kMsgEndBlockMissing, last);
  s.unopenedVolume = 0;
}

void ReportUnopenedVolume(SaveSet& s) {
  if (s.unopenedVolume == 0) return;
  char name[kMaxPath];
  if (!FormVolumeName(VolumeFolder(s), s.baseName, s.unopenedVolume, name)) name[0] = '\0';
  LineWithName(kMsgVolumeNotOpened, name);
  s.unopenedVolume = 0;
}

// Entries and the end block must be handled before this call, because every kind yields
// kRunFailed.
int EndOnBrokenStream(BlockKind kind, const SaveSetBlock& block, const SaveSetSource& src) {
  if (kind == BlockKind::kDamaged) ShowDamagedBlock(src.owner, block);
  if (kind == BlockKind::kEndMissing) ReportMissingEnd(*src.saveSet);
  return kRunFailed;
}
