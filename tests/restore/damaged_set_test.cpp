// Save sets damaged at random places go through every reading run: each
// ends with 1 or 2, and nothing is written outside the restore path.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "compression/lzss.h"
#include "compression/lzss_memory.h"
#include "inspect/index_list.h"
#include "inspect/index_list_run.h"
#include "inspect/view_test_run.h"
#include "restore/index_restore_worker.h"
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

// A block name no writer could have written stops every reading run with
// message 2042, naming the block's id. The view and index creation read
// directly and name the position just behind the block head; the test and
// the restore read through the input buffer, whose file position has run
// ahead to the end of this small volume.
TEST_F(DamagedSetTest, EveryReaderRefusesADamagedBlockNameWith2042) {
  struct Damage {
    const char* what;
    uint16_t id;
    uint16_t length;
    std::string name;  // the bytes stored as the name
  };
  const Damage damages[] = {
      {"directory name of length 0", 0x2000, 0, ""},
      {"directory name without its NUL", 0x2000, 4, "C:\\X"},
      {"file name of length 0", 0x1000, 0, ""},
      {"file name of 261 bytes", 0x1000, 261, std::string(261, 'a')},
      {"file name without its NUL", 0x1000, 4, "C:\\X"},
  };
  struct Reader {
    const char* what;
    std::function<int()> run;
    bool buffered;
  };
  const Reader readers[] = {
      {"view", [this] { return ViewWorker(&viewRun_); }, false},
      {"test", [this] { return TestWorker(&viewRun_); }, true},
      {"restore", [this] { return FullRestoreWorker(&restoreRun_); }, true},
      {"index creation", [this] { return CreateIndexWorker(&viewRun_); }, false},
  };
  for (const Damage& d : damages) {
    SaveSetBytes set;
    set.Header().Dir("C:\\D").Head(d.id, d.length);
    set.bytes.insert(set.bytes.end(), d.name.begin(), d.name.end());
    if (d.id == 0x1000) set.bytes.resize(set.bytes.size() + 40, 0);  // a FileInfo of zeros
    set.End();
    WriteSet(set);
    const long behindHead = 8 + (4 + 5) + 4;
    for (const Reader& r : readers) {
      SCOPED_TRACE(std::string(r.what) + ": " + d.what);
      host_.ClearRecords();
      IndexListClear();
      EXPECT_EQ(r.run(), 2);
      char expected[512];
      std::snprintf(expected, sizeof expected, msg(42),
                    r.buffered ? static_cast<long>(set.bytes.size()) : behindHead,
                    static_cast<unsigned>(d.id));
      const std::vector<std::string> boxes = host_.BoxTexts();
      EXPECT_EQ(std::count(boxes.begin(), boxes.end(), std::string(expected)), 1);
    }
    EXPECT_EQ(IndexListCount(), 0u);
  }
}

// The buffered readers name the position the volume file stood at once
// the head was read, also where the damaged name behind it runs into the
// next fill of the input buffer (which moves the file on).
TEST_F(DamagedSetTest, ADamagedNameAcrossAFillNamesThePositionBeforeTheFill) {
  constexpr long kFill = 524288;
  for (long before : {2L, 4L}) {
    SCOPED_TRACE(before == 2 ? "the name crosses the fill" : "the head ends at the fill");
    // Header (8), the stored entry (4 + 5 + 40 + data + 2), the damaged head (4).
    SaveSetBytes set;
    set.Header().Stored("C:\\A", std::string(static_cast<size_t>(kFill - before - 8 - 51 - 4), 's'));
    set.Head(0x1000, 4);
    set.bytes.insert(set.bytes.end(), {'C', ':', '\\', 'X'});
    set.bytes.resize(set.bytes.size() + 40, 0);
    set.End();
    WriteSet(set);
    for (bool restore : {false, true}) {
      SCOPED_TRACE(restore ? "restore" : "test");
      host_.ClearRecords();
      EXPECT_EQ(restore ? FullRestoreWorker(&restoreRun_) : TestWorker(&viewRun_), 2);
      char expected[512];
      std::snprintf(expected, sizeof expected, msg(42), kFill, 0x1000u);
      EXPECT_EQ(host_.BoxTexts(), std::vector<std::string>{expected});
    }
  }
}

}  // namespace
}  // namespace reader_test
