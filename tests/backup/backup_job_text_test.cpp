/*
 * Pins down the text side of a backup job's date range and file mask: preset names in the current
 * code page, typed dates read into numbers, and stored values shown again as text. The
 * StoreBackupJobDates tests start from RangeJob, which has the range flag set, and check when
 * storing keeps or clears that flag. Texts in code page 932 are written as byte escapes, so they
 * do not depend on the encoding of the source.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "backup/backup_job_text.h"
#include "platform/code_page.h"

namespace {

class BackupJobTextTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCodePage(932); }
  // Undoes the switch to 65001 made by one of the tests, even when that test fails.
  void TearDown() override { SetCodePage(932); }
};

TEST_F(BackupJobTextTest, PresetTextsAreTheShiftJisNamesInIndexOrder) {
  // 今日 今週 今月 今年 昨日 先週 先月 去年 in code page 932.
  const char* expected[] = {"\x8D\xA1\x93\xFA", "\x8D\xA1\x8F\x54", "\x8D\xA1\x8C\x8E",
                            "\x8D\xA1\x94\x4E", "\x8D\xF0\x93\xFA", "\x90\xE6\x8F\x54",
                            "\x90\xE6\x8C\x8E", "\x8B\x8E\x94\x4E"};
  // Presets count from 1 while the array counts from 0. Both directions are checked, so text and
  // index must agree.
  for (int i = 1; i <= kDatePresetCount; ++i) {
    EXPECT_STREQ(DatePresetText(i), expected[i - 1]) << i;
    EXPECT_EQ(DatePresetIndex(expected[i - 1]), i);
  }
  EXPECT_STREQ(DatePresetText(0), "");
  // 0 means no preset and 9 is one past the last; both give an empty text, not a null pointer.
  EXPECT_STREQ(DatePresetText(9), "");
  EXPECT_EQ(DatePresetIndex("\x8D\xA1\x93\xFA "), 0);  // equality is exact
}

// The same presets must come out as UTF-8 once the code page is 65001, so their texts cannot be
// fixed bytes.
TEST_F(BackupJobTextTest, PresetTextsFollowTheCodePage) {
  SetCodePage(65001);
  EXPECT_STREQ(DatePresetText(5), "昨日");
  EXPECT_EQ(DatePresetIndex("去年"), 8);
}

// Blanks and a sign may stand before a number, but a blank before a slash ends the reading. Fewer
// than three numbers give an all-zero date. Values go into 16 bits unchecked: -1 becomes 65535,
// and 96 stays 96 with no century added.
TEST_F(BackupJobTextTest, DateTextsAsTyped) {
  struct Case {
    const char* text;
    uint16_t preset, year, month, day;
  } cases[] = {
      {"1996/5/3", 0, 1996, 5, 3},
      {"  1996/ 5/ +3", 0, 1996, 5, 3},
      {"96/1/1", 0, 96, 1, 1},
      {"1996/13/40xyz", 0, 1996, 13, 40},  // stored as typed, text after the third number ignored
      {"-1/2/3", 0, 65535, 2, 3},
      {"1996/5", 0, 0, 0, 0},
      {"1996 /5/3", 0, 0, 0, 0},
      {"1996-5-3", 0, 0, 0, 0},
      {"", 0, 0, 0, 0},
      {"yesterday", 0, 0, 0, 0},
      {"\x8D\xF0\x93\xFA", 5, 7, 8, 9},  // 昨日: the side's date stays as it was
  };
  for (const Case& c : cases) {
    // The non-zero start values tell a date set to zero (a text that cannot be read) from one left
    // alone (a preset name).
    DateText side{0, 7, 8, 9};
    ReadDateText(c.text, &side);
    EXPECT_EQ(side.preset, c.preset) << c.text;
    EXPECT_EQ(side.year, c.year) << c.text;
    EXPECT_EQ(side.month, c.month) << c.text;
    EXPECT_EQ(side.day, c.day) << c.text;
  }
}

// A preset wins over the date next to it. The year is padded with blanks to four places, so 96
// gives two blanks first; only a date with all three parts 0 shows as empty, as 0/0/3 proves.
TEST_F(BackupJobTextTest, DateFieldShowsPresetDateOrNothing) {
  EXPECT_EQ(DateFieldText(7, 1996, 5, 3), "\x90\xE6\x8C\x8E");
  EXPECT_EQ(DateFieldText(0, 1996, 5, 3), "1996/5/3");
  EXPECT_EQ(DateFieldText(0, 96, 1, 1), "  96/1/1");
  EXPECT_EQ(DateFieldText(0, 0, 0, 3), "   0/0/3");
  EXPECT_EQ(DateFieldText(0, 0, 0, 0), "");
}

BackupJob RangeJob() {
  BackupJob job{};
  job.flags = BJ_DATE_RANGE | BJ_DIRSCAN;
  return job;
}

TEST_F(BackupJobTextTest, StartOnlyKeepsTheRange) {
  BackupJob job = RangeJob();
  StoreBackupJobDates(job, "1996/5/3", "");
  EXPECT_EQ(job.startPreset, 0);
  EXPECT_EQ(job.startYear, 1996);
  EXPECT_EQ(job.startMonth, 5);
  EXPECT_EQ(job.startDay, 3);
  // The parts are unsigned, so their sum is 0 only when each of them is 0.
  EXPECT_EQ(job.endYear + job.endMonth + job.endDay, 0);
  EXPECT_NE(job.flags & BJ_DATE_RANGE, 0u);
  EXPECT_EQ(StartDateText(job), "1996/5/3");
  EXPECT_EQ(EndDateText(job), "");
}

TEST_F(BackupJobTextTest, EmptyOrUnparseableOnBothSidesClearsTheRange) {
  for (const char* text : {"", "abc", "1996/5"}) {
    BackupJob job = RangeJob();
    // Leftovers from an earlier date, which storing must wipe along with the flag.
    job.startYear = 1990;
    job.endPreset = 0;
    job.endMonth = 4;
    StoreBackupJobDates(job, text, text);
    EXPECT_EQ(job.flags, BJ_DIRSCAN) << text;
    EXPECT_EQ(job.startYear, 0) << text;
    EXPECT_EQ(job.endMonth, 0) << text;
  }
}

// The preset is stored beside the explicit date, not over it; the field then shows the preset.
TEST_F(BackupJobTextTest, PresetKeepsTheOldExplicitDateOfItsSide) {
  BackupJob job = RangeJob();
  job.endYear = 1996;
  job.endMonth = 5;
  job.endDay = 3;
  StoreBackupJobDates(job, "", "\x90\xE6\x8C\x8E");  // 先月
  EXPECT_EQ(job.endPreset, 7);
  EXPECT_EQ(job.endYear, 1996);
  EXPECT_EQ(job.endDay, 3);
  EXPECT_NE(job.flags & BJ_DATE_RANGE, 0u);
  EXPECT_EQ(EndDateText(job), "\x90\xE6\x8C\x8E");
}

// The text reads as a valid date, so the old preset 3 is dropped; with no preset and only zeros on
// either side, no range is left.
TEST_F(BackupJobTextTest, ExplicitZeroDateWithoutPresetsClearsTheRange) {
  BackupJob job = RangeJob();
  job.startPreset = 3;
  StoreBackupJobDates(job, "0/0/0", "");
  EXPECT_EQ(job.startPreset, 0);
  EXPECT_EQ(job.flags & BJ_DATE_RANGE, 0u);
}

TEST_F(BackupJobTextTest, OnlyTheFirst19BytesOfADateBoxCount) {
  BackupJob job = RangeJob();
  // The first text has 16 blanks, so 19 bytes end inside the year; the second has 9 blanks and, at
  // 17 bytes, fits whole.
  StoreBackupJobDates(job, "                1996/5/3", "         1996/5/3");
  EXPECT_EQ(job.startYear, 0);  // cut after "199": not three numbers
  EXPECT_EQ(job.startMonth, 0);
  EXPECT_EQ(job.endYear, 1996);
  EXPECT_EQ(job.endDay, 3);
}

// The job here is const in effect: the test looks only at the shown text, "*.*" for an empty mask
// and the mask itself otherwise.
TEST_F(BackupJobTextTest, EmptyStoredMaskShowsAsAllFiles) {
  BackupJob job{};
  EXPECT_STREQ(DisplayedFileMask(job), "*.*");
  std::strcpy(job.fileMask, "*.TXT");
  EXPECT_STREQ(DisplayedFileMask(job), "*.TXT");
}

}  // namespace
