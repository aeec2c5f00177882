// The index file: the 262-byte header, then one 300-byte record per entry.
#include <cstring>
#include <new>

#include "inspect/index_list.h"
#include "platform/le_bytes.h"
#include "platform/write_replacing.h"
#include "platform/file.h"
#include "shell/file_results.h"

// Version word plus name: 2 + 260 = 262. A changed path limit stops the build instead of silently
// changing the file format.
static_assert(2 + kMaxPath == kIndexHeaderSize);
// The codecs' fixed offsets follow this order: four words fill 0 to 15, the name 16 to 275, three
// words 276 to 287, the time 288 to 295, then method and padding up to 300.
static_assert(4 + 4 + 4 + 4 + kMaxPath + 4 + 4 + 4 + 8 + 2 + 2 == kIndexRecordSize);

void EncodeIndexHeader(const IndexListHeader& h, uint8_t out[kIndexHeaderSize]) {
  PutU16(out, h.version);
  std::memcpy(out + 2, h.linkedSaveSetName, kMaxPath);
  out[kIndexHeaderSize - 1] = 0;
}

void DecodeIndexHeader(const uint8_t in[kIndexHeaderSize], IndexListHeader* h) {
  h->version = GetU16(in);
  std::memcpy(h->linkedSaveSetName, in + 2, kMaxPath);
  // A file may hold a name without a terminator; forcing one keeps later string reads inside the
  // array.
  h->linkedSaveSetName[kMaxPath - 1] = 0;
}

// The link word only tells whether another record follows. Decoding ignores it, since the loader
// finds the end from the file's length.
void EncodeIndexRecord(const IndexEntry& e, bool hasNext, uint8_t out[kIndexRecordSize]) {
  PutU32(out + 0, hasNext ? 1 : 0);
  PutU32(out + 4, e.selected);
  PutU32(out + 8, e.volume);
  PutU32(out + 12, e.position);
  std::memcpy(out + 16, e.name, kMaxPath);
  out[16 + kMaxPath - 1] = 0;
  PutU32(out + 276, e.size);
  PutU32(out + 280, e.dataSize);
  PutU32(out + 284, e.attributes);
  PutU64(out + 288, e.lastWriteTime);
  PutU16(out + 296, e.method);
  PutU16(out + 298, 0);
}

// Fills the fields but leaves next alone; the caller links the entry into a list.
void DecodeIndexRecord(const uint8_t in[kIndexRecordSize], IndexEntry* e) {
  e->selected = GetU32(in + 4);
  e->volume = GetU32(in + 8);
  e->position = GetU32(in + 12);
  std::memcpy(e->name, in + 16, kMaxPath);
  e->name[kMaxPath - 1] = 0;
  e->size = GetU32(in + 276);
  e->dataSize = GetU32(in + 280);
  e->attributes = GetU32(in + 284);
  e->lastWriteTime = GetU64(in + 288);
  e->method = GetU16(in + 296);
}

namespace {

// Records are gathered and written in pieces of this many.
constexpr int kRecordsPerWrite = 200;

}  // namespace

// Each full block is 200 * 300 = 60,000 bytes. With 450 entries the loop writes two such blocks,
// and the last line writes the remaining 50 records, 15,000 bytes. The static buffer is shared
// between calls, so two saves must not overlap.
static bool WriteIndexBody(FileHandle f) {
  uint8_t header[kIndexHeaderSize];
  EncodeIndexHeader(TheIndexList.header, header);
  if (!FileWriteAll(f, header, sizeof header)) return false;
  static uint8_t block[kRecordsPerWrite * kIndexRecordSize];
  int used = 0;
  for (const IndexEntry* e = TheIndexList.head.get(); e; e = e->next.get()) {
    EncodeIndexRecord(*e, e->next != nullptr, block + used * kIndexRecordSize);
    if (++used == kRecordsPerWrite) {
      if (!FileWriteAll(f, block, sizeof block)) return false;
      used = 0;
    }
  }
  // Nothing is pending when the list is empty or its count is a multiple of 200.
  return used == 0 || FileWriteAll(f, block, static_cast<uint32_t>(used) * kIndexRecordSize);
}

int IndexListSave(const char* path) { return IndexFileResult(WriteFileReplacing(path, WriteIndexBody)); }

// Builds a separate list and moves it into TheIndexList only after every read, allocation and
// length check has succeeded.
int IndexListLoad(const char* path) {
  FileHandle f = FileOpen(path, GENERIC_READ, 0, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
  if (!IsOpenFile(f)) return kFileCannotOpen;

  IndexList loaded{};
  // Zeroed so that a file shorter than the header decodes its absent bytes as 0; such a file loads
  // as an empty list.
  uint8_t header[kIndexHeaderSize] = {};
  int result = kIndexOk;
  int32_t got = FileRead(f, header, sizeof header);
  if (got < 0) result = kFileReadFailed;
  if (result == kIndexOk) DecodeIndexHeader(header, &loaded.header);

  static uint8_t block[kRecordsPerWrite * kIndexRecordSize];
  // Only a whole header lets records follow; a shorter one ended the file.
  while (result == kIndexOk && got == kIndexHeaderSize) {
    int32_t n = FileRead(f, block, sizeof block);
    if (n < 0) {
      result = kFileReadFailed;
      break;
    }
    if (n == 0) break;
    int32_t whole = n / kIndexRecordSize;
    for (int32_t i = 0; i < whole; ++i) {
      std::unique_ptr<IndexEntry> e(new (std::nothrow) IndexEntry);
      if (!e) {
        // This break leaves only the inner loop; the changed result then ends the outer one.
        result = kOutOfMemory;
        break;
      }
      DecodeIndexRecord(block + i * kIndexRecordSize, e.get());
      // The raw pointer is taken first because the move below empties e.
      IndexEntry* added = e.get();
      if (loaded.tail)
        loaded.tail->next = std::move(e);
      else
        loaded.head = std::move(e);
      loaded.tail = added;
      ++loaded.count;
    }
    // A remainder means a cut record: 650 bytes give two whole records and 50 bytes over, so the
    // load fails.
    if (result == kIndexOk && n % kIndexRecordSize != 0) result = kFileReadFailed;
    // A short read is taken as the end of the file. Full blocks hold whole records, so none
    // straddles two reads.
    if (n < static_cast<int32_t>(sizeof block)) break;
  }
  FileClose(f);
  if (result != kIndexOk) return result;
  // Assigning head frees the old entries. The new ones keep their addresses, so the copied tail
  // still points at the last one.
  TheIndexList.head = std::move(loaded.head);
  TheIndexList.tail = loaded.tail;
  TheIndexList.count = loaded.count;
  TheIndexList.header = loaded.header;
  return kIndexOk;
}
