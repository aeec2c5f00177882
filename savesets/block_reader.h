// The next block of a save set, read whole: its head, for a file or
// directory block its name (through ReadBlockName, so every loop refuses
// the same damaged names), and for a file block its FileInfo. The block
// loops of the append scan, index creation, view, test and restore read
// through here and keep only what they do with each kind of block.
#pragma once
#include <cstdint>

#include "savesets/file_info.h"
#include "savesets/save_set.h"

enum class BlockKind {
  kFile,        // name and info read; the data and check code follow
  kDirectory,   // name read
  kEnd,
  kDamaged,     // an unknown id, or a name of 0 or over 260 bytes or without its NUL
  kReadFailed,  // the stream ended (a following volume was not supplied)
  // The stream ended between two blocks at the end of a volume, and
  // neither the next volume nor any later one is in the folder of the
  // volumes: the set was cut short after a whole block (a backup that was
  // stopped before its end block), not by a missing middle volume.
  kEndMissing,
};

struct SaveSetBlock {
  BlockHead head;  // {0, 0} when the head itself could not be read
  // The volume file's position once the head was read: just behind the
  // head for direct reads; with ReadBuffered the file's own position,
  // which runs ahead of the read position. -1 when unknown. Always there
  // for kEnd and kDamaged; with ReadBuffered, -1 for the other kinds when
  // their name was still in the input buffer (nothing shows it then).
  int64_t position;
  char name[kMaxPath];  // always NUL-terminated; empty unless a name was read
  FileInfo info;        // file blocks only
};

BlockKind ReadNextBlock(uint32_t purpose, SaveSetBlock* block, const SaveSetSource& src);

// Message 2042 with the block's position and id, MB_ICONHAND: the save
// set is damaged.
void ShowDamagedBlock(Window owner, const SaveSetBlock& block);

// The end of a reading loop at a block that is no entry and no end block:
// the damage box for kDamaged, the missing-end line for kEndMissing,
// nothing more for kReadFailed (its volume is named by the run). 2.
int EndOnBrokenStream(BlockKind kind, const SaveSetBlock& block, const SaveSetSource& src);

// The information line for kEndMissing, naming the last volume read. The
// unopened volume it followed is then no longer reported.
void ReportMissingEnd(SaveSet& s);
// When a read of the run asked for a following volume and did not get it:
// the information line naming that volume file, once. A run that ends
// because of it calls this before its end line.
void ReportUnopenedVolume(SaveSet& s);
