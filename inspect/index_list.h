// The one index list in memory: where each file of one save set lies
// (volume and position of its data), with its name, sizes, attributes,
// last-write time and method. Entries keep save-set order; an entry's
// address stays valid until the list is cleared or replaced. Appending
// costs the same however long the list is. Allocation failure is reported
// (none / 8), never thrown.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/types.h"
#include "platform/write_replacing.h"
#include "savesets/file_info.h"
#include "savesets/save_set.h"
#include "shell/file_results.h"

constexpr uint16_t kIndexListVersion = 0x0200;
constexpr int kIndexHeaderSize = 262;
constexpr int kIndexRecordSize = 300;

// Results of the file operations.
constexpr int kIndexOk = 0;

// A save through a temporary file as one of these results.
inline int IndexFileResult(ReplaceResult r) {
  switch (r) {
    case ReplaceResult::kDone: return kIndexOk;
    case ReplaceResult::kWriteFailed: return kFileWriteFailed;
    case ReplaceResult::kCannotCreate:
    case ReplaceResult::kCannotReplace: break;
  }
  return kFileCannotOpen;
}

struct IndexListHeader {
  uint16_t version;                 // 0x0200 once started, 0 when cleared
  char linkedSaveSetName[kMaxPath];  // path without the volume extension
};

struct IndexEntry {
  std::unique_ptr<IndexEntry> next;
  uint32_t selected;  // 1 = selected for an index restore
  uint32_t volume;    // 1 = .001
  uint32_t position;  // offset of the data's first byte in that volume file
  char name[kMaxPath];
  uint32_t size;
  uint32_t dataSize;
  uint32_t attributes;
  FileTime lastWriteTime;
  uint16_t method;

  IndexEntry() = default;
  IndexEntry(const IndexEntry&) = delete;
  IndexEntry& operator=(const IndexEntry&) = delete;
  // Unlinks the successors one by one: a long list never recurses deeply.
  ~IndexEntry();
};

struct IndexList {
  IndexListHeader header;
  std::unique_ptr<IndexEntry> head;
  IndexEntry* tail;
  uint32_t count;
};

// The process-wide list (empty at start).
extern IndexList TheIndexList;

// 1 when the list has an entry, else 0.
int IndexListExists();
// Frees every entry and zeroes the header.
void IndexListClear();
// Clears the list, then links it to the save set and sets the version word:
// the start of a backup with IndexListAutoGen and of a creation.
void IndexListStart(const char* saveSetName);
void IndexListSelectAll();
void IndexListSelectNone();
// The first entry (walk on with ->next.get()), or null.
IndexEntry* IndexListFirst();
uint32_t IndexListCount();
// Number of entries whose selected is 1.
uint32_t IndexListSelectedCount();

// Appends a copy of the name (cut to 259 bytes) and the FileInfo's size,
// data size, attributes, last-write time and method; selected = 0.
// Returns the new entry, or null when memory is exhausted.
IndexEntry* IndexListAppend(const char* name, uint32_t volume, uint32_t position,
                            const FileInfo& info);

// IndexListAppend at the save set's current volume and its volume file's
// current position (where the data following now will begin). Null when
// that position cannot be had or does not fit 32 bits, or memory is
// exhausted; the caller shows its own message.
IndexEntry* IndexListAppendHere(const char* name, const SaveSet& s, const FileInfo& info);
// The FileInfo an entry describes; its creation and last-access times are
// not kept and come back as 0.
FileInfo IndexEntryInfo(const IndexEntry& e);

// Index file: 262-byte header, then 300-byte records. Saving writes a
// temporary file beside the target and renames it over the old one, so a
// failed save leaves the old file whole. 0, 1011 or 1013.
int IndexListSave(const char* path);
// 0, 1011, 153 (a read failed or a record is cut short) or 8. On any
// failure the list in memory is left exactly as it was.
int IndexListLoad(const char* path);
// The text export (lines end LF CR). 0, 1011 or 1013.
int IndexListExportText(const char* path);

// Field-by-field codecs of the file records.
void EncodeIndexHeader(const IndexListHeader& h, uint8_t out[kIndexHeaderSize]);
void DecodeIndexHeader(const uint8_t in[kIndexHeaderSize], IndexListHeader* h);
// hasNext: the link word is written non-zero.
void EncodeIndexRecord(const IndexEntry& e, bool hasNext, uint8_t out[kIndexRecordSize]);
void DecodeIndexRecord(const uint8_t in[kIndexRecordSize], IndexEntry* e);
