/*
 * Applies one random sequence of puts and erases to an ArchiveKeyMap and a std::map, comparing
 * them after each step and in full at the end.
 */
#include "platform/archive_key_map.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>

namespace {

// Random puts and erases on a few keys that crowd the table, against an
// ordered map: every find, the size and the whole content agree.
TEST(ArchiveKeyMapTest, AgreesWithAReferenceMap) {
  // The number of keys counts inodes per device, so 5 allows ten different keys.
  struct Case {
    uint32_t keys;
    uint32_t steps;
    bool reserve;
  } cases[] = {{5, 2000, false}, {300, 20000, false}, {3000, 60000, true}, {40000, 100000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Seeded with the key count, so a failing step comes back on the next run.
    std::mt19937_64 random(c.keys);
    ArchiveKeyMap<uint64_t> map;
    if (c.reserve) map.reserve(c.keys);
    std::map<std::pair<uint64_t, uint64_t>, uint64_t> reference;
    for (uint32_t step = 0; step < c.steps; ++step) {
      // Neighbouring inodes on two devices, as a directory's files are.
      const ArchiveKey key{random() % 2 + 2049, random() % c.keys + 1000};
      const auto ref = std::make_pair(key.device, key.inode);
      // Puts are twice as likely as erases, which keeps the table well filled while entries still
      // come and go.
      switch (random() % 3) {
        case 0:
        case 1: {
          const uint64_t value = random();
          map.put(key, value);
          reference[ref] = value;
          break;
        }
        default:
          // The key may be absent; erasing it must then leave the size as it was.
          map.erase(key);
          reference.erase(ref);
      }
      const uint64_t* found = map.find(key);
      auto it = reference.find(ref);
      ASSERT_EQ(found != nullptr, it != reference.end()) << step;
      if (found != nullptr) { ASSERT_EQ(*found, it->second) << step; }
      ASSERT_EQ(map.size(), reference.size()) << step;
    }
    size_t seen = 0;
    map.for_each([&](const ArchiveKey& key, uint64_t value) {
      auto it = reference.find(std::make_pair(key.device, key.inode));
      ASSERT_NE(it, reference.end());
      EXPECT_EQ(value, it->second);
      ++seen;
    });
    EXPECT_EQ(seen, reference.size());
    // The count alone could hide an entry visited twice in place of another, so each reference key
    // is looked up as well.
    for (const auto& [ref, value] : reference) {
      const uint64_t* found = map.find(ArchiveKey{ref.first, ref.second});
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(*found, value);
    }
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.find(ArchiveKey{2049, 1000}), nullptr);
  }
}

}  // namespace
