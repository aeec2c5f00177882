#include "backup/packed_entry.h"

#include <gtest/gtest.h>

#include "backup/exclusion_rules.h"
#include "tests/support/engine_test.h"

namespace {

class CompressionAllowedTest : public EngineTest {};

// The size window as the backup applies it: an upper bound of 1 or more
// takes files of that size and above out, a lower bound of 1 or more those
// of that size and below; other bounds take nothing out. Files of 3 bytes
// and less, store-only marks and the no-compress option are never offered.
TEST_F(CompressionAllowedTest, SizeWindowAndTheOtherRules) {
  struct Case {
    int32_t upper, lower;
    uint32_t size;
    uint32_t flags;
    uint32_t storeOnly;
    bool allowed;
  } cases[] = {
      {0, 0, 4, 0, 0, true},
      {0, 0, 3, 0, 0, false},
      {0, 0, 0xFFFFFFFF, 0, 0, true},
      {100, 0, 100, 0, 0, false},
      {100, 0, 99, 0, 0, true},
      {0, 10, 10, 0, 0, false},
      {0, 10, 11, 0, 0, true},
      {-5, -5, 4, 0, 0, true},
      {1, 0, 4, 0, 0, false},
      {5, 10, 7, 0, 0, false},
      {0x7FFFFFFF, 0, 0xFFFFFFFF, 0, 0, false},
      {0x7FFFFFFF, 0, 0x7FFFFFFE, 0, 0, true},
      {0, 0x7FFFFFFF, 0x80000000u, 0, 0, true},
      {0, 0x7FFFFFFF, 0x7FFFFFFF, 0, 0, false},
      {0, 0, 5000, BJ_NO_COMPRESS, 0, false},
      {0, 0, 5000, BJ_SPEED_PRIORITY, 0, true},
      {0, 0, 5000, 0, 1, false},
  };
  for (const Case& c : cases) {
    CompressSizeUpper = c.upper;
    CompressSizeLower = c.lower;
    SelectedFile entry{};
    entry.size = c.size;
    entry.storeOnly = c.storeOnly;
    BackupJob job{};
    job.flags = c.flags;
    EXPECT_EQ(CompressionAllowed(entry, job), c.allowed)
        << c.upper << " " << c.lower << " " << c.size << " " << c.flags << " " << c.storeOnly;
  }
  CompressSizeUpper = 0;
  CompressSizeLower = 0;
}

}  // namespace
