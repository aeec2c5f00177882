/*
 * Holds the process-wide index as a linked list in which each entry owns its successor and a plain
 * tail pointer marks the last one. Head, tail and count have to change together, or a later append
 * would link to the wrong place.
 */
#include "inspect/index_list.h"

#include <cstring>
#include <new>

#include "platform/file.h"

IndexList TheIndexList{};

IndexEntry::~IndexEntry() {
  // Each assignment detaches the successor before deleting the node, so the nested destructor
  // finds next already null and has nothing to walk.
  std::unique_ptr<IndexEntry> rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

int IndexListExists() { return TheIndexList.head ? 1 : 0; }

void IndexListClear() {
  TheIndexList.head.reset();
  // The tail owns nothing and would point at freed memory, where the next append would write.
  TheIndexList.tail = nullptr;
  TheIndexList.count = 0;
  std::memset(&TheIndexList.header, 0, sizeof TheIndexList.header);
}

void IndexListStart(const char* saveSetName) {
  IndexListClear();
  // The copy stops at 259 bytes; the clearing above supplies the terminator.
  std::strncpy(TheIndexList.header.linkedSaveSetName, saveSetName, kMaxPath - 1);
  TheIndexList.header.version = kIndexListVersion;
}

void IndexListSelectAll() {
  for (IndexEntry* e = TheIndexList.head.get(); e; e = e->next.get()) e->selected = 1;
}

void IndexListSelectNone() {
  for (IndexEntry* e = TheIndexList.head.get(); e; e = e->next.get()) e->selected = 0;
}

IndexEntry* IndexListFirst() { return TheIndexList.head.get(); }

uint32_t IndexListCount() { return TheIndexList.count; }

uint32_t IndexListSelectedCount() {
  uint32_t n = 0;
  // Counts exactly 1, as a loaded file can carry other values.
  for (IndexEntry* e = TheIndexList.head.get(); e; e = e->next.get()) n += e->selected == 1;
  return n;
}

IndexEntry* IndexListAppend(const char* name, uint32_t volume, uint32_t position,
                            const FileInfo& info) {
  std::unique_ptr<IndexEntry> e(new (std::nothrow) IndexEntry);
  if (!e) return nullptr;
  e->selected = 0;
  e->volume = volume;
  e->position = position;
  std::memset(e->name, 0, sizeof e->name);
  std::strncpy(e->name, name, kMaxPath - 1);
  e->size = info.size;
  e->dataSize = info.dataSize;
  e->attributes = info.attributes;
  e->lastWriteTime = info.lastWriteTime;
  e->method = info.method;
  IndexEntry* added = e.get();
  if (TheIndexList.tail)
    TheIndexList.tail->next = std::move(e);
  else
    TheIndexList.head = std::move(e);
  TheIndexList.tail = added;
  ++TheIndexList.count;
  return added;
}

IndexEntry* IndexListAppendHere(const char* name, const SaveSet& s, const FileInfo& info) {
  const int64_t position = IsOpenFile(s.file) ? FileTell(s.file) : -1;
  // Rejects the -1 of a closed file, and offsets the cast would wrap: 4,294,967,296 would be
  // stored as 0.
  if (position < 0 || position > 0xFFFFFFFFLL) return nullptr;
  return IndexListAppend(name, s.volumeNumber, static_cast<uint32_t>(position), info);
}

FileInfo IndexEntryInfo(const IndexEntry& e) {
  FileInfo info{};
  info.attributes = e.attributes;
  info.size = e.size;
  info.lastWriteTime = e.lastWriteTime;
  info.method = e.method;
  info.dataSize = e.dataSize;
  return info;
}
