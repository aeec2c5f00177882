// Changes of the archive state in the order they were made, kept small
// for runs that clear the bits of a million files: a fixed record per
// change and its path front-coded against the path before it (a run meets
// its files directory by directory), in blocks that never move or copy.
// A lookup by file builds an index of the changes the first time it is
// asked for, and keeps it up to date from then on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive_key_map.h"

class ArchiveChangeLog {
 public:
  struct Change {
    ArchiveKey key;
    int64_t mtime;
    uint64_t size;
    uint8_t kind;
  };

  void Add(uint8_t kind, const ArchiveKey& key, int64_t mtime, uint64_t size, std::string_view path);
  size_t size() const { return count_; }
  // Some change sets a bit (kind 0), not only clears.
  bool HasSetBits() const { return hasSetBits_; }
  bool empty() const { return count_ == 0; }
  // Forgets every change and gives back the memory.
  void clear();
  void swap(ArchiveChangeLog& other);

  // The last change made to the file, or null.
  const Change* Last(const ArchiveKey& key);

  // f(change, path) for every change, in the order they were made.
  template <typename F>
  void ForEach(F f) const {
    std::string path;
    size_t at = 0;
    for (size_t i = 0; i < count_; ++i) {
      const uint8_t* p = NextPath(&at);
      const size_t shared = static_cast<size_t>(p[0] | (p[1] << 8));
      const size_t own = static_cast<size_t>(p[2] | (p[3] << 8));
      path.resize(shared);
      path.append(reinterpret_cast<const char*>(p + 4), own);
      at += 4 + own;
      f(At(i), std::string_view(path));
    }
  }

 private:
  static constexpr size_t kChangesPerBlock = 4096;
  static constexpr size_t kPathBlock = 1 << 16;

  const Change& At(size_t i) const { return changes_[i / kChangesPerBlock][i % kChangesPerBlock]; }
  // The bytes of the path at or after offset *at of the path blocks (a
  // path never straddles two blocks: the end of a block too short for the
  // next one is passed over, marked 0xFFFF where it has room), *at moved
  // to where they start.
  const uint8_t* NextPath(size_t* at) const {
    if (*at % kPathBlock + 4 > kPathBlock) *at = (*at / kPathBlock + 1) * kPathBlock;
    const uint8_t* p = paths_[*at / kPathBlock].get() + *at % kPathBlock;
    if (p[0] == 0xFF && p[1] == 0xFF) {
      *at = (*at / kPathBlock + 1) * kPathBlock;
      p = paths_[*at / kPathBlock].get();
    }
    return p;
  }
  void Index(size_t i);

  std::vector<std::unique_ptr<Change[]>> changes_;
  std::vector<std::unique_ptr<uint8_t[]>> paths_;
  size_t count_ = 0;
  size_t pathEnd_ = 0;     // offset of the next path's bytes
  std::string previous_;   // the path of the last change
  bool indexed_ = false;   // index_ holds every change
  bool hasSetBits_ = false;
  ArchiveKeyMap<uint32_t> index_;  // the last change of each file
};
