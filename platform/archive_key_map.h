// A map from a file's (device, inode) to a small value, kept in one flat
// table (open addressing, linear probing, deletion by shifting back), so
// that loading the archive state of many files costs no allocation per
// file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct ArchiveKey {
  uint64_t device;
  uint64_t inode;
  bool operator==(const ArchiveKey& o) const { return device == o.device && inode == o.inode; }
};

template <typename V>
class ArchiveKeyMap {
 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  void swap(ArchiveKeyMap& other) {
    slots_.swap(other.slots_);
    used_.swap(other.used_);
    std::swap(size_, other.size_);
  }

  void clear() {
    slots_.clear();
    used_.clear();
    size_ = 0;
  }

  // Room for n entries without growing.
  void reserve(size_t n) {
    size_t want = 16;
    while (Full(n, want)) want *= 2;
    if (want > slots_.size()) Rehash(want);
  }

  const V* find(const ArchiveKey& key) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = Home(key);; i = Next(i)) {
      if (!used_[i]) return nullptr;
      if (slots_[i].key == key) return &slots_[i].value;
    }
  }
  V* find(const ArchiveKey& key) { return const_cast<V*>(static_cast<const ArchiveKeyMap*>(this)->find(key)); }

  void put(const ArchiveKey& key, const V& value) {
    if (Full(size_ + 1, slots_.size())) Rehash(slots_.empty() ? 16 : 2 * slots_.size());
    for (size_t i = Home(key);; i = Next(i)) {
      if (!used_[i]) {
        slots_[i] = Slot{key, value};
        used_[i] = 1;
        ++size_;
        return;
      }
      if (slots_[i].key == key) {
        slots_[i].value = value;
        return;
      }
    }
  }

  void erase(const ArchiveKey& key) {
    if (slots_.empty()) return;
    size_t i = Home(key);
    for (;; i = Next(i)) {
      if (!used_[i]) return;
      if (slots_[i].key == key) break;
    }
    // Entries after the hole move back into it unless their home lies
    // between the hole and where they are.
    size_t hole = i;
    for (size_t j = Next(i); used_[j]; j = Next(j)) {
      size_t home = Home(slots_[j].key);
      bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
      if (stays) continue;
      slots_[hole] = slots_[j];
      hole = j;
    }
    used_[hole] = 0;
    --size_;
  }

  template <typename F>
  void for_each(F f) const {
    for (size_t i = 0; i < slots_.size(); ++i)
      if (used_[i]) f(slots_[i].key, slots_[i].value);
  }

  // The values may be changed, not the keys.
  template <typename F>
  void for_each_value(F f) {
    for (size_t i = 0; i < slots_.size(); ++i)
      if (used_[i]) f(slots_[i].value);
  }

 private:
  struct Slot {
    ArchiveKey key;
    V value;
  };

  // At most three quarters used, so that every probe ends soon at a free
  // slot.
  static bool Full(size_t entries, size_t slots) { return 4 * entries > 3 * slots; }

  size_t Home(const ArchiveKey& k) const {
    uint64_t h = k.inode ^ (k.device * 0x9E3779B97F4A7C15ull);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return static_cast<size_t>(h) & (slots_.size() - 1);
  }
  size_t Next(size_t i) const { return (i + 1) & (slots_.size() - 1); }

  void Rehash(size_t capacity) {
    std::vector<Slot> oldSlots(capacity);
    std::vector<uint8_t> oldUsed(capacity, 0);
    oldSlots.swap(slots_);
    oldUsed.swap(used_);
    size_ = 0;
    for (size_t i = 0; i < oldSlots.size(); ++i)
      if (oldUsed[i]) put(oldSlots[i].key, oldSlots[i].value);
  }

  std::vector<Slot> slots_;
  std::vector<uint8_t> used_;  // a byte per slot, beside it: no padding in the slot
  size_t size_ = 0;
};
