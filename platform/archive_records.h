// The records of the archive state's file, read and written field by
// field (the layout is in archive_state.h), and what holds the paths of
// changes not yet written.
#pragma once
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/archive_key_map.h"
#include "platform/archive_state.h"
#include "platform/le_bytes.h"

namespace archive_file {

constexpr uint8_t kKindSet = 0;
constexpr uint8_t kKindCleared = 1;
static_assert(kArchiveRecordFixedSize == 1 + 8 + 8 + 8 + 8 + 2, "archive record layout");
static_assert(kArchiveRecordSizeV1 == 1 + 8 + 8 + 8 + 8, "first archive record layout");
static_assert(kArchiveMaxPath <= 0xFFFF, "a path length takes 16 bits");
constexpr size_t kMagicSize = 8;
// What Decode* return for a record that cannot be one.
constexpr size_t kDamagedRecord = static_cast<size_t>(-1);

using Key = ArchiveKey;

// A path's place in a Paths arena: its offset above, its length in the low
// 16 bits, so that a record of the map stays small.
struct PathRef {
  uint64_t bits = 0;
  size_t length() const { return static_cast<size_t>(bits & 0xFFFF); }
  size_t at() const { return static_cast<size_t>(bits >> 16); }
};

// The paths of many records in blocks of 64 KiB, so that a record costs no
// allocation of its own and growing never copies what is held. Replaced
// paths stay until the arena is rebuilt.
class Paths {
 public:
  PathRef Add(std::string_view path) {
    if (blocks_.empty() || used_ + path.size() > kBlock) {
      blocks_.push_back(std::make_unique<char[]>(kBlock));
      used_ = 0;
    }
    const uint64_t at = (blocks_.size() - 1) * kBlock + used_;
    std::memcpy(blocks_.back().get() + used_, path.data(), path.size());
    used_ += path.size();
    bytes_ += path.size();
    return PathRef{(at << 16) | path.size()};
  }
  std::string_view Get(const PathRef& ref) const {
    if (ref.length() == 0) return {};
    return std::string_view(blocks_[ref.at() / kBlock].get() + ref.at() % kBlock, ref.length());
  }
  size_t size() const { return bytes_; }
  // Keeps one block for what comes next.
  void clear() {
    if (blocks_.size() > 1) blocks_.resize(1);
    used_ = bytes_ = 0;
  }
  void swap(Paths& other) {
    blocks_.swap(other.blocks_);
    std::swap(used_, other.used_);
    std::swap(bytes_, other.bytes_);
  }

 private:
  static constexpr size_t kBlock = 1 << 16;
  static_assert(kArchiveMaxPath <= kBlock, "a path fits a block");

  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = 0;   // of the last block
  size_t bytes_ = 0;  // all paths added
};

struct Value {
  int64_t mtime;
  uint64_t size;
  PathRef path;
};

inline bool SameFile(const Value& a, const Value& b) { return a.mtime == b.mtime && a.size == b.size; }

struct Record {
  uint8_t kind;
  Key key;
  Value value;
};

inline void AppendEncoded(std::vector<uint8_t>* out, uint8_t kind, const Key& key, const Value& value,
                   std::string_view path) {
  size_t at = out->size();
  out->resize(at + kArchiveRecordFixedSize + path.size());
  uint8_t* p = out->data() + at;
  p[0] = kind;
  PutU64(p + 1, key.device);
  PutU64(p + 9, key.inode);
  PutU64(p + 17, static_cast<uint64_t>(value.mtime));
  PutU64(p + 25, value.size);
  PutU16(p + 33, static_cast<uint16_t>(path.size()));
  std::memcpy(p + kArchiveRecordFixedSize, path.data(), path.size());
}

// The bytes of the record at in (0: it does not end within n bytes).
inline size_t DecodeRecord(const uint8_t* in, size_t n, Record* r, std::string_view* path) {
  if (n < static_cast<size_t>(kArchiveRecordFixedSize)) return 0;
  size_t length = GetU16(in + 33);
  if (in[0] > kKindCleared || length > kArchiveMaxPath) return kDamagedRecord;
  if (n < kArchiveRecordFixedSize + length) return 0;
  r->kind = in[0];
  r->key.device = GetU64(in + 1);
  r->key.inode = GetU64(in + 9);
  r->value.mtime = static_cast<int64_t>(GetU64(in + 17));
  r->value.size = GetU64(in + 25);
  *path = std::string_view(reinterpret_cast<const char*>(in + kArchiveRecordFixedSize), length);
  return kArchiveRecordFixedSize + length;
}

// A record of the first version, which has no path.
inline size_t DecodeRecordV1(const uint8_t* in, size_t n, Record* r, std::string_view* path) {
  if (n < static_cast<size_t>(kArchiveRecordSizeV1)) return 0;
  if (in[0] > kKindCleared) return kDamagedRecord;
  r->kind = in[0];
  r->key.device = GetU64(in + 1);
  r->key.inode = GetU64(in + 9);
  r->value.mtime = static_cast<int64_t>(GetU64(in + 17));
  r->value.size = GetU64(in + 25);
  *path = {};
  return kArchiveRecordSizeV1;
}

inline bool PwriteAll(int fd, const uint8_t* p, size_t n, uint64_t at) {
  while (n > 0) {
    ssize_t w = pwrite(fd, p, n, static_cast<off_t>(at));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    at += static_cast<uint64_t>(w);
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The file's own records read in order, from offset `from`: f(record,
// path, offset) for each whole one. false when one is damaged.
template <typename F>
inline bool ReadRecords(int fd, int version, uint64_t from, uint64_t* end, F f) {
  auto decode = version == 1 ? DecodeRecordV1 : DecodeRecord;
  std::vector<uint8_t> buffer(1 << 18);
  uint64_t consumed = from;
  bool damaged = false;
  for (;;) {
    ssize_t n = pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(consumed));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size_t at = 0;
    for (;;) {
      Record r;
      std::string_view path;
      size_t used = decode(buffer.data() + at, static_cast<size_t>(n) - at, &r, &path);
      if (used == 0) break;
      if (used == kDamagedRecord) {
        damaged = true;
        break;
      }
      f(r, path, consumed + at);
      at += used;
    }
    consumed += at;
    if (damaged || at == 0 || static_cast<size_t>(n) < buffer.size()) break;
  }
  *end = consumed;
  return !damaged;
}

// Encoded records gathered and written in pieces at the end of a file.
class RecordWriter {
 public:
  RecordWriter(int fd, uint64_t at) : fd_(fd), at_(at) { out_.reserve(kPiece + kArchiveRecordFixedSize + kArchiveMaxPath); }
  // The record's offset in the file.
  uint64_t Add(uint8_t kind, const Key& key, int64_t mtime, uint64_t size, std::string_view path) {
    const uint64_t offset = at_ + out_.size();
    AppendEncoded(&out_, kind, key, Value{mtime, size, {}}, path);
    ++records_;
    if (out_.size() >= kPiece) Send();
    return offset;
  }
  bool Finish() {
    Send();
    return ok_;
  }
  uint64_t End() const { return at_ + out_.size(); }
  size_t Records() const { return records_; }

 private:
  static constexpr size_t kPiece = 1 << 16;
  void Send() {
    if (ok_ && !out_.empty()) ok_ = PwriteAll(fd_, out_.data(), out_.size(), at_);
    at_ += out_.size();
    out_.clear();
  }
  int fd_;
  uint64_t at_;
  std::vector<uint8_t> out_;
  size_t records_ = 0;
  bool ok_ = true;
};

}  // namespace archive_file
