/*
 * Add appends a record to one list of blocks and the unshared tail of its path to another, which
 * ForEach later decodes from the start. Last goes through an index that maps a file to the number
 * of its newest change. Nothing here locks, so callers must serialize access.
 */
#include "platform/archive_change_log.h"

#include <algorithm>
#include <cstring>
#include <utility>

void ArchiveChangeLog::Add(uint8_t kind, const ArchiveKey& key, int64_t mtime, uint64_t size,
                           std::string_view path) {
  if (count_ % kChangesPerBlock == 0 && count_ / kChangesPerBlock == changes_.size())
    changes_.push_back(std::make_unique<Change[]>(kChangesPerBlock));
  changes_[count_ / kChangesPerBlock][count_ % kChangesPerBlock] = Change{key, mtime, size, kind};

  // After "/a/bc", the path "/a/bd" has shared 4 and own 1, so it takes 5 bytes with its lengths.
  size_t shared = 0;
  const size_t most = std::min(path.size(), previous_.size());
  while (shared < most && path[shared] == previous_[shared]) ++shared;
  const size_t own = path.size() - shared;
  if (pathEnd_ / kPathBlock >= paths_.size() || pathEnd_ % kPathBlock + 4 + own > kPathBlock) {
    // The rest of a block too short for the path is passed over; a mark
    // says so where it has room for one.
    if (pathEnd_ / kPathBlock < paths_.size()) {
      if (pathEnd_ % kPathBlock + 4 <= kPathBlock) std::memset(paths_.back().get() + pathEnd_ % kPathBlock, 0xFF, 2);
      pathEnd_ = paths_.size() * kPathBlock;
    }
    paths_.push_back(std::make_unique<uint8_t[]>(kPathBlock));
  }
  uint8_t* p = paths_.back().get() + pathEnd_ % kPathBlock;
  p[0] = static_cast<uint8_t>(shared);
  p[1] = static_cast<uint8_t>(shared >> 8);
  p[2] = static_cast<uint8_t>(own);
  p[3] = static_cast<uint8_t>(own >> 8);
  std::memcpy(p + 4, path.data() + shared, own);
  pathEnd_ += 4 + own;
  // An empty path clears this too, so the path after it is stored whole.
  previous_.assign(path.data(), path.size());
  ++count_;
  if (kind == 0) hasSetBits_ = true;
  if (indexed_) Index(count_ - 1);
}

void ArchiveChangeLog::clear() {
  // The old blocks go to the local log and are freed with it.
  ArchiveChangeLog empty;
  swap(empty);
}

void ArchiveChangeLog::swap(ArchiveChangeLog& other) {
  changes_.swap(other.changes_);
  paths_.swap(other.paths_);
  std::swap(count_, other.count_);
  std::swap(pathEnd_, other.pathEnd_);
  previous_.swap(other.previous_);
  std::swap(indexed_, other.indexed_);
  std::swap(hasSetBits_, other.hasSetBits_);
  index_.swap(other.index_);
}

// A later put overwrites an earlier one, so indexing in ascending order leaves each file's last
// change.
void ArchiveChangeLog::Index(size_t i) { index_.put(At(i).key, static_cast<uint32_t>(i)); }

const ArchiveChangeLog::Change* ArchiveChangeLog::Last(const ArchiveKey& key) {
  if (count_ == 0) return nullptr;
  if (!indexed_) {
    index_.reserve(count_);
    for (size_t i = 0; i < count_; ++i) Index(i);
    indexed_ = true;
  }
  const uint32_t* i = index_.find(key);
  // The pointer stays valid across later Adds, but not after clear.
  return i == nullptr ? nullptr : &At(*i);
}
