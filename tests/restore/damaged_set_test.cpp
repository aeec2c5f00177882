// Save sets damaged at random places go through every reading run: each
// ends with 1 or 2, and nothing is written outside the restore path.
#include <set>

#include "compression/lzss.h"
#include "inspect/index_list.h"
#include "inspect/index_list_run.h"
#include "inspect/view_test_run.h"
#include "restore/restore_run.h"
#include "tests/inspect/reader_fixture.h"

namespace reader_test {
namespace {

std::set<std::string> Tree(const fs::path& root) {
  std::set<std::string> names;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), root, ec).string();
    if (rel.rfind("out", 0) != 0 && rel.rfind("sets", 0) != 0 && rel.rfind("home", 0) != 0) names.insert(rel);
  }
  return names;
}

class DamagedSetTest : public ReaderTest {};

TEST_F(DamagedSetTest, RandomDamageNeverEscapesOrCrashes) {
  SaveSetBytes good;
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " of the text\n";
  FileEntry lzss;
  lzss.name = "C:\\D\\T.LZS";
  lzss.size = static_cast<uint32_t>(text.size());
  lzss.method = 1;
  auto state = std::make_unique<LzssEncoderState>();
  LzssEncodeBuffer(*state, reinterpret_cast<const uint8_t*>(text.data()), lzss.size, &lzss.data);
  FileEntry dict = lzss;
  dict.name = "C:\\D\\T.DIC";
  dict.method = 2;  // LZSS bytes read as dictionary codes: damaged data
  good.Header().Dir("C:\\D").Stored("C:\\D\\A", "abcdef").File(lzss).Dir("C:\\D\\..").File(dict);
  good.Stored("C:\\D\\Z", std::string(3000, 'z')).End();
  const std::set<std::string> before = Tree(root_);

  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245 + 12345;
    return seed >> 8;
  };
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    std::vector<uint8_t> bytes = good.bytes;
    const int hits = 1 + static_cast<int>(next() % 4);
    for (int h = 0; h < hits; ++h) {
      const size_t at = next() % bytes.size();
      switch (next() % 3) {
        case 0: bytes[at] ^= static_cast<uint8_t>(1 + next() % 255); break;
        case 1: bytes[at] = static_cast<uint8_t>(next() % 2 ? 0xFF : 0x00); break;
        default: bytes.resize(at + 1); break;
      }
    }
    WriteSet(bytes);
    TheRestoreJob.flags = round % 2 ? RJ_MAKE_DIRECTORIES : RJ_NO_DIRECTORIES | RJ_MAKE_DIRECTORIES;
    for (int result : {ViewWorker(&viewRun_), TestWorker(&viewRun_), FullRestoreWorker(&restoreRun_),
                       CreateIndexWorker(&viewRun_)})
      EXPECT_TRUE(result == 1 || result == 2);
    IndexListSelectAll();
    TheRestoreJob.flags |= RJ_INDEX_RESTORE;
    const int indexed = IndexRestoreWorker(&restoreRun_);
    EXPECT_TRUE(indexed == 1 || indexed == 2);
    IndexListClear();
    host_.ClearRecords();
  }
  EXPECT_EQ(Tree(root_), before);
}

}  // namespace
}  // namespace reader_test
