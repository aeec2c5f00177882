/*
 * Adds generated changes to an ArchiveChangeLog and keeps the same changes in a plain vector as
 * the reference. ForEach must return them in the order added, with their paths, and Last must find
 * the newest change of a key, both half-way and at the end. Swapping and clearing are checked
 * last.
 */
#include "platform/archive_change_log.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// What was passed to Add; the path is an owned copy to compare with the log's.
struct Added {
  uint8_t kind;
  ArchiveKey key;
  int64_t mtime;
  uint64_t size;
  std::string path;
};

// Paths that share prefixes of every length with the one before, empty
// ones, and ones of the longest length kept, so that their front-coded
// bytes fill and pass over many blocks at every offset.
std::vector<Added> Changes(size_t n) {
  std::vector<Added> out;
  std::string path;
  for (size_t i = 0; i < n; ++i) {
    // Ranges from 0 to the whole length of the previous path, both included.
    const size_t keep = (i * 7919) % (path.size() + 1);
    path.resize(keep);
    const size_t grow = (i % 97 == 0) ? 4096 - keep : (i * 31) % 300;
    for (size_t k = 0; k < grow && path.size() < 4096; ++k) path += static_cast<char>('a' + (i + k) % 26);
    // Clearing after the growth also leaves the next path no prefix to share.
    if (i % 53 == 0) path.clear();
    // Device and inode repeat together after 3 * 701 = 2103 changes, so 6000 changes give each key
    // two or three entries and Last has older ones to pass over.
    out.push_back({static_cast<uint8_t>(i % 5 == 0 ? 0 : 1), ArchiveKey{i % 3, (i * 13) % 701},
                   static_cast<int64_t>(i) * 1000, i * 3, path});
  }
  return out;
}

void ExpectLastChanges(ArchiveChangeLog& log, const std::vector<Added>& added) {
  std::map<std::pair<uint64_t, uint64_t>, const Added*> last;
  // Later changes overwrite earlier ones, leaving the newest for each key.
  for (const Added& a : added) last[{a.key.device, a.key.inode}] = &a;
  for (const auto& [key, a] : last) {
    const ArchiveChangeLog::Change* c = log.Last(ArchiveKey{key.first, key.second});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::tie(c->kind, c->mtime, c->size), std::tie(a->kind, a->mtime, a->size));
  }
  // Changes uses devices 0 to 2, so this key was not added.
  EXPECT_EQ(log.Last(ArchiveKey{7, 7}), nullptr);
}

TEST(ArchiveChangeLogTest, GivesBackEveryChangeAndPathInOrderAndTheLastOfEachFile) {
  const std::vector<Added> added = Changes(6000);
  ArchiveChangeLog log;
  // A lookup half-way builds the index; the changes after it keep it true.
  for (size_t i = 0; i < added.size(); ++i) {
    const Added& a = added[i];
    log.Add(a.kind, a.key, a.mtime, a.size, a.path);
    if (i == added.size() / 2) ExpectLastChanges(log, std::vector<Added>(added.begin(), added.begin() + i + 1));
  }
  ASSERT_EQ(log.size(), added.size());
  EXPECT_TRUE(log.HasSetBits());
  size_t i = 0;
  log.ForEach([&](const ArchiveChangeLog::Change& c, std::string_view path) {
    ASSERT_LT(i, added.size());
    const Added& a = added[i];
    EXPECT_EQ(std::tie(c.kind, c.key.device, c.key.inode, c.mtime, c.size),
              std::tie(a.kind, a.key.device, a.key.inode, a.mtime, a.size))
        << i;
    EXPECT_EQ(path, a.path) << i;
    ++i;
  });
  EXPECT_EQ(i, added.size());
  ExpectLastChanges(log, added);

  ArchiveChangeLog other;
  other.swap(log);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(other.size(), added.size());
  other.clear();
  EXPECT_TRUE(other.empty());
  EXPECT_FALSE(other.HasSetBits());
  // The index built by the earlier lookups must be emptied along with the changes.
  EXPECT_EQ(other.Last(added[0].key), nullptr);
}

}  // namespace
