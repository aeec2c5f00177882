/*
 * Covers small helpers for display and paths: number grouping, path shortening, splitting off
 * names and extensions, making directories, remembering the current directory and scaling progress
 * counts. The path helpers are tried with CP932 names whose second byte equals a backslash, which
 * a bytewise search would take for a separator. Tests that touch the disk run on a drive T: mapped
 * to a fresh host folder, and compare what the helper did through DOS paths with what
 * std::filesystem sees.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/code_page.h"
#include "platform/drives.h"
#include "platform/path.h"
#include "shell/helpers.h"
#include "shell/scaled_progress.h"
#include "tests/support/engine_test.h"

namespace fs = std::filesystem;

namespace {

// "表" (0x95 0x5C: its trail byte is a backslash) and "示" in CP932.
const std::string kHyo = "\x95\x5C";
const std::string kJi = "\x8E\xA6";

TEST(FormatThousandsTest, Groups) {
  struct Case {
    uint32_t value;
    const char* text;
  };
  // The last value is the largest uint32_t, and with three commas the longest text there can be.
  const Case cases[] = {{0, "0"},         {999, "999"},           {1000, "1,000"},
                        {65536, "65,536"}, {1200000, "1,200,000"}, {4294967295u, "4,294,967,295"}};
  for (const Case& c : cases) EXPECT_STREQ(FormatThousands(c.value), c.text) << c.value;
}

TEST(ShortenPathTest, SingleByte) {
  struct Case {
    const char* path;
    int budget;
    const char* text;
  };
  // The length is compared with the budget first; only a longer path is cut, to (budget - 4) / 2
  // characters at each end with the dots between them.
  const Case cases[] = {
      {"C:\\abcdefghijkl", 10, "C:\\ ..... jkl"},  // 15 characters, (10-4)/2 = 3 kept each side
      {"C:\\abcdefg", 10, "C:\\abcdefg"},         // exactly the budget: unchanged
      {"C:\\abcdefgh", 10, "C:\\ ..... fgh"},     // one over
      {"", 10, ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(ShortenPath(c.path, c.budget), c.text) << c.path;
}

TEST(ShortenPathTest, DoubleByteCountsAsOne) {
  SetCodePage(932);
  std::string eight;  // 8 characters, 16 bytes
  for (int i = 0; i < 4; ++i) eight += kHyo + kJi;
  // "C:\" + 8 characters = 11 characters: within a budget of 11.
  std::string path = "C:\\" + eight;
  EXPECT_EQ(std::string(ShortenPath(path.c_str(), 11)), path);
  // Budget 10: the first three and the last three characters.
  EXPECT_EQ(std::string(ShortenPath(path.c_str(), 10)), "C:\\ ..... " + kJi + kHyo + kJi);
  // A character is never split: the head ends after the second double-byte character.
  std::string mixed = kHyo + kJi + "abcdefghij" + kJi + kHyo;  // 14 characters
  // A budget of 8 keeps (8 - 4) / 2 = 2 characters at each end, here four bytes each.
  EXPECT_EQ(std::string(ShortenPath(mixed.c_str(), 8)), kHyo + kJi + " ..... " + kJi + kHyo);
}

TEST(ShortenPathTest, ResultsSurviveTheNextCalls) {
  const char* first = ShortenPath("C:\\one", 44);
  // This second call must not overwrite the text that first points to, so results can't share a
  // single buffer.
  const char* second = ShortenPath("C:\\two\\abcdefghijklmnop", 10);
  EXPECT_STREQ(first, "C:\\one");
  EXPECT_STREQ(second, "C:\\ ..... nop");
  // A result passed in again.
  EXPECT_STREQ(ShortenPath(second, 8), "C: ..... op");
  EXPECT_STREQ(second, "C:\\ ..... nop");
}

TEST(FormatThousandsTest, TwoResultsInOneLine) {
  char line[64];
  // Both calls are made before snprintf formats anything; with one shared buffer the two columns
  // would show the same number.
  snprintf(line, sizeof line, "  %13s %13s", FormatThousands(1234567), FormatThousands(89));
  EXPECT_STREQ(line, "      1,234,567            89");
}

TEST(FileNamePartTest, LeadByteAware) {
  SetCodePage(932);
  struct Case {
    std::string path;
    std::string name;
  };
  // The name starts after the last real backslash or, without one, after the drive's colon. A path
  // that ends in a backslash has an empty name.
  const Case cases[] = {
      {"C:\\DATA\\" + kHyo, kHyo},  // naive search would find the trail byte and give ""
      {"C:\\" + kHyo + "\\" + kHyo + ".TXT", kHyo + ".TXT"},
      {"C:\\A.DIR\\FILE", "FILE"},
      {"C:\\DIR\\WEEK.SET.001", "WEEK.SET.001"},
      {"C:FILE.TXT", "FILE.TXT"},
      {"FILE.TXT", "FILE.TXT"},
      {"C:\\DIR\\", ""},
  };
  for (const Case& c : cases) {
    char out[260];
    FileNamePart(c.path.c_str(), out);
    EXPECT_EQ(std::string(out), c.name) << c.path;
  }
}

TEST(StripExtensionTest, OnlyTheNamesOwnExtension) {
  SetCodePage(932);
  struct Case {
    std::string path;
    std::string stripped;
  };
  // Only the last dot of the last component counts, so WEEK.SET.001 loses just .001. A dot that
  // starts the name is no extension, and a lone dot at the end is removed.
  const Case cases[] = {
      {"C:\\DIR\\WEEK.SET.001", "C:\\DIR\\WEEK.SET"},
      {"C:\\A.B\\FILE", "C:\\A.B\\FILE"},  // the dot belongs to a directory
      {"C:\\A.B\\" + kHyo, "C:\\A.B\\" + kHyo},
      {"C:\\A.B\\" + kHyo + ".TXT", "C:\\A.B\\" + kHyo},
      {"C:\\" + kHyo + "\\X.EXE", "C:\\" + kHyo + "\\X"},
      {"C:\\DIR\\.profile", "C:\\DIR\\.profile"},
      {"TLBX32.EXE", "TLBX32"},
      {"NAME.", "NAME"},
  };
  for (const Case& c : cases) {
    char buffer[260];
    strcpy(buffer, c.path.c_str());
    StripExtension(buffer);
    EXPECT_EQ(std::string(buffer), c.stripped) << c.path;
  }
}

TEST(SkipBlanksTest, SpacesOnly) {
  EXPECT_STREQ(SkipBlanks("   abc "), "abc ");
  EXPECT_STREQ(SkipBlanks("abc"), "abc");
  EXPECT_STREQ(SkipBlanks("    "), "");
  // A tab is not a blank here and stops the skipping at once.
  EXPECT_STREQ(SkipBlanks("\tx"), "\tx");
}

// A drive T: on a fresh host folder.
class DriveFixture : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root_ = (RootPath() / "t").string();
    UseDrives({{'T', "t"}});
    // The current directory is process-wide, so each test starts from the root of T: whatever ran
    // before it.
    ASSERT_TRUE(SetCurrentDirectory("T:\\"));
  }
  std::string root_;
};

using MakePathTest = DriveFixture;

TEST_F(MakePathTest, ModeOneDropsTheFileName) {
  // Mode 1 takes the last component for a file name: its parents are made, the file is not.
  EXPECT_TRUE(MakePath(1, "T:\\A\\B\\C\\FILE.TXT"));
  EXPECT_TRUE(fs::is_directory(root_ + "/A/B/C"));
  EXPECT_FALSE(fs::exists(root_ + "/A/B/C/FILE.TXT"));
}

TEST_F(MakePathTest, OtherModesDropOneTrailingBackslash) {
  // In the other modes the last component is a directory too, with or without the closing
  // backslash.
  EXPECT_TRUE(MakePath(0, "T:\\X\\Y\\"));
  EXPECT_TRUE(fs::is_directory(root_ + "/X/Y"));
  EXPECT_TRUE(MakePath(2, "T:\\X\\Z"));
  EXPECT_TRUE(fs::is_directory(root_ + "/X/Z"));
  EXPECT_TRUE(MakePath(0, "T:\\X\\Y"));  // already there
  EXPECT_TRUE(MakePath(0, "T:\\"));      // the root is never created
}

TEST_F(MakePathTest, JapaneseComponentWithTrailByteBackslash) {
  SetCodePage(932);
  // Splitting at the trail byte of the first name would break it in two; the host must show
  // exactly two nested folders with UTF-8 names.
  std::string path = "T:\\" + kHyo + "\\" + kJi + "\\F.DAT";
  EXPECT_TRUE(MakePath(1, path.c_str()));
  EXPECT_TRUE(fs::is_directory(root_ + "/表/示"));
}

TEST_F(MakePathTest, FailsWhereAFileBlocks) {
  { FILE* f = fopen((root_ + "/FILE").c_str(), "w"); ASSERT_NE(f, nullptr); fclose(f); }
  // FILE is a regular file, so SUB can't be made beneath it.
  EXPECT_FALSE(MakePath(1, "T:\\FILE\\SUB\\X.TXT"));
  EXPECT_FALSE(MakePath(0, "T:\\SUB\\..\\FILE"));  // resolves to the file itself
}

// A removable drive whose folder is no mount point has no medium in it:
// nothing is made beneath the empty mount point.
TEST_F(MakePathTest, NothingIsMadeOnADriveThatIsNotReady) {
  // The third field marks R: as removable.
  UseDrives({{'T', "t"}, {'R', "stick", true}});
  EXPECT_FALSE(MakePath(1, "R:\\SET\\SUB\\X.001"));
  EXPECT_FALSE(MakePath(0, "R:\\OUT"));
  EXPECT_TRUE(fs::is_empty(RootPath() / "stick"));
}

using CurrentDirectoryTest = DriveFixture;

TEST_F(CurrentDirectoryTest, SaveChangeAndGoBack) {
  fs::create_directories(root_ + "/HOME");
  char dir[260];
  // Stores the current directory, T:\, and then changes to the one given.
  ASSERT_TRUE(SaveCurrentDirectory("T:\\HOME"));
  GetCurrentDirectory(sizeof dir, dir);
  EXPECT_STREQ(dir, "T:\\HOME");
  EXPECT_TRUE(RestoreCurrentDirectory());
  GetCurrentDirectory(sizeof dir, dir);
  EXPECT_STREQ(dir, "T:\\");
}

TEST_F(CurrentDirectoryTest, OneSlotAndAMissingTarget) {
  fs::create_directories(root_ + "/ONE");
  ASSERT_TRUE(SetCurrentDirectory("T:\\ONE"));
  // The slot is filled before the change is tried, and the failed change leaves T:\ONE current.
  EXPECT_FALSE(SaveCurrentDirectory("T:\\MISSING"));  // remembered all the same
  // Null stores the current directory without changing it, which is why the restore below leads
  // back to T:\ONE.
  EXPECT_TRUE(SaveCurrentDirectory(nullptr));         // overwrites the slot with T:\ONE again
  ASSERT_TRUE(SetCurrentDirectory("T:\\"));
  EXPECT_TRUE(RestoreCurrentDirectory());
  char dir[260];
  GetCurrentDirectory(sizeof dir, dir);
  EXPECT_STREQ(dir, "T:\\ONE");
}

}  // namespace

namespace {
// -7 appears in none of the cases, so a callback that never ran would be noticed.
int32_t shownDone = -7;
int32_t shownTotal = -7;
void Show(int32_t done, int32_t total) {
  shownDone = done;
  shownTotal = total;
}
}  // namespace

TEST(ScaledProgressTest, CountsOfTwoGiBAndMoreAreHalvedTogether) {
  struct Case {
    int64_t done, total;
    // The callback takes 32-bit counts, so both values are halved together until the total fits,
    // which keeps their ratio. 1 << 34 needs four halvings to reach 0x40000000, and 3 << 32
    // becomes 0x30000000 with it. In the last case the total of 10 needs none, so the done count
    // is cut to 0x7FFFFFFF instead.
    int32_t shownDone, shownTotal;
  } cases[] = {
      {5, 10, 5, 10},
      {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
      {0x80000000, 0x80000000, 0x40000000, 0x40000000},
      {0xC0000000, 0xFFFFFFFF, 0x60000000, 0x7FFFFFFF},
      {int64_t{3} << 32, int64_t{1} << 34, 0x30000000, 0x40000000},
      {-1, 100, 0, 100},    // a position that could not be had
      {7, -1, 7, 0},        // nor a size
      {int64_t{1} << 40, 10, 0x7FFFFFFF, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.total));
    ScaledProgress(Show, c.done, c.total);
    EXPECT_EQ(shownDone, c.shownDone);
    EXPECT_EQ(shownTotal, c.shownTotal);
  }
}
