// Writing the block stream of a save set, cut into volumes whenever the
// remaining capacity is used up. Every writer returns 1, or 2 on failure
// or a stop by the user (it has shown its message then).
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "savesets/file_info.h"
#include "savesets/save_set.h"

// Whom a write works for: the owner of its messages, and what a change of
// volume passes on to OpenVolume (the job's flags by reference and its
// save-set name).
struct WriterContext {
  Window owner;
  uint32_t* flags;
  const char* saveSetName;
};

int SaveSetWrite(const void* data, uint32_t n, const WriterContext& w, SaveSet& s);
// Straight to the open volume: no stop check, no volume change, and no
// message (the backup run shows its own).
int WriteHeaderBlock(uint32_t value, SaveSet& s);
int WriteDirBlock(const char* path, const WriterContext& w, SaveSet& s);
// Head, name and the caller's FileInfo; the data and check code follow.
int WriteFileBlock(const char* path, const FileInfo& info, const WriterContext& w, SaveSet& s);
int WriteEndBlock(const WriterContext& w, SaveSet& s);
