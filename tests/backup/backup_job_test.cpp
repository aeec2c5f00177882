/*
 * Pins down how a backup job is prepared, stored and checked. The tests cover the default options
 * and their applied-once mark, the setting of single flags from check boxes, the 812-byte stored
 * form, and the check of the three text fields with its message box. SampleJob supplies the job
 * for the byte tests, with a different value in nearly each date field so that swapped fields show
 * up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "backup/backup_job.h"
#include "settings/settings.h"
#include "shell/run_services.h"
#include "tests/support/test_host.h"

namespace {

// The options a fresh job gets when CompressSpeed is 0 or 2; the value 1 adds BJ_SPEED_PRIORITY.
constexpr uint32_t kDefaults = BJ_DIRSCAN | BJ_NO_SYSTEM | BJ_NO_HIDDEN | BJ_IGNORE_OPEN_ERRORS;

// defaultsApplied decides: at 0 the defaults are added to the flags already set, and any other
// value, 1 or 7 alike, leaves the flags untouched.
TEST(BackupJobDefaults, AppliedOnceAndOnlyToAFreshJob) {
  struct Case {
    int32_t compressSpeed;
    uint32_t flagsBefore;
    uint32_t defaultsApplied;
    uint32_t flagsAfter;
  } cases[] = {
      {0, 0, 0, kDefaults},
      {1, 0, 0, kDefaults | BJ_SPEED_PRIORITY},
      {2, 0, 0, kDefaults},
      {0, BJ_APPEND | BJ_NO_WAIT_FIRST_MEDIUM, 0, kDefaults | BJ_APPEND | BJ_NO_WAIT_FIRST_MEDIUM},
      {1, 0, 1, 0},  // already prepared: the user's cleared options stay cleared
      {1, BJ_APPEND, 7, BJ_APPEND},
  };
  for (const Case& c : cases) {
    CompressSpeed = c.compressSpeed;
    BackupJob job{};
    job.flags = c.flagsBefore;
    job.defaultsApplied = c.defaultsApplied;
    ApplyBackupJobDefaults(job);
    EXPECT_EQ(job.flags, c.flagsAfter) << c.compressSpeed << " " << c.flagsBefore;
    EXPECT_NE(job.defaultsApplied, 0u);
  }
  // CompressSpeed is a global, so it is put back for the tests that run later in the same process.
  CompressSpeed = 0;
}

TEST(BackupJobDefaults, SecondCallKeepsTheUsersChoices) {
  BackupJob job{};
  ApplyBackupJobDefaults(job);
  // Stands for a user clearing two options between the calls; a second round of defaults would
  // bring them back.
  job.flags &= ~(BJ_DIRSCAN | BJ_NO_HIDDEN);
  ApplyBackupJobDefaults(job);
  EXPECT_EQ(job.flags, BJ_NO_SYSTEM | BJ_IGNORE_OPEN_ERRORS);
  EXPECT_EQ(job.defaultsApplied, 1u);
}

// The last row tells a yes-or-no inversion from a bitwise one: check 1 XOR invert 2 would be 3 and
// set the 0x30 bits, but the expected result is 0. The row starting from 0xFF shows that clearing
// BJ_APPEND leaves the other bits alone.
TEST(SetFlagFromCheck, PlainAndInvertedSense) {
  struct Case {
    uint32_t before, mask, check, invert, after;
  } cases[] = {
      {0x0, BJ_APPEND, 1, 0, BJ_APPEND},
      {0xFF, BJ_APPEND, 0, 0, 0xFD},
      {0x0, BJ_APPEND, 5, 0, BJ_APPEND},  // any non-zero check counts as checked
      {BJ_DIFFERENTIAL, BJ_DIFFERENTIAL, 1, 1, 0},  // "full" checked clears differential
      {0x0, BJ_DIFFERENTIAL, 0, 1, BJ_DIFFERENTIAL},
      {0x0, 0x30, 1, 2, 0x0},
  };
  for (const Case& c : cases) {
    uint32_t flags = c.before;
    SetFlagFromCheck(flags, c.mask, c.check, c.invert);
    EXPECT_EQ(flags, c.after) << c.before << " " << c.mask << " " << c.check << " " << c.invert;
  }
}

// Month 13 and day 40 are no real date on purpose: the stored form must carry them unchanged.
BackupJob SampleJob() {
  BackupJob job{};
  job.flags = BJ_DIFFERENTIAL | BJ_DATE_RANGE | BJ_NO_WAIT_FIRST_MEDIUM;
  job.defaultsApplied = 1;
  std::strcpy(job.saveSetName, "A:\\MONDAY");
  std::strcpy(job.sourcePath, "C:\\\x95\x5C\\");  // 表 ends in the byte of a backslash
  std::strcpy(job.fileMask, "*.TXT");
  job.startPreset = 5;
  job.endPreset = 0;
  job.startYear = 1995;
  job.startMonth = 1;
  job.startDay = 1;
  job.endYear = 1996;
  job.endMonth = 13;
  job.endDay = 40;
  return job;
}

// The layout is four 32-bit words, three texts of 260 bytes at 16, 276 and 536, and eight 16-bit
// date values from 796, which ends at 812. The two presets come first, then the start date, then
// the end date.
TEST(BackupJobBytes, FieldsSitAtTheirOffsetsLittleEndian) {
  uint8_t bytes[kBackupJobSize];
  // Filled with a non-zero byte so that a place the writer skips cannot pass for a written 0.
  std::memset(bytes, 0xEE, sizeof bytes);
  BackupJobToBytes(SampleJob(), bytes);
  auto u16 = [&](int at) { return bytes[at] | (bytes[at + 1] << 8); };
  auto u32 = [&](int at) { return uint32_t(u16(at)) | (uint32_t(u16(at + 2)) << 16); };
  EXPECT_EQ(u32(0), 0u);
  EXPECT_EQ(u32(4), 0x01000201u);
  EXPECT_EQ(u32(8), 1u);
  EXPECT_EQ(u32(12), 0u);
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 16), "A:\\MONDAY");
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 276), "C:\\\x95\x5C\\");
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 536), "*.TXT");
  // The last byte of the 260-byte name field, far behind the short text, must be written as 0 too.
  EXPECT_EQ(bytes[16 + 259], 0);
  const int dates[8] = {5, 0, 1995, 1, 1, 1996, 13, 40};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(u16(796 + 2 * i), dates[i]) << i;
}

TEST(BackupJobBytes, RoundTripKeepsAll812Bytes) {
  uint8_t first[kBackupJobSize];
  BackupJobToBytes(SampleJob(), first);
  BackupJob loaded;
  // A field that loading leaves out keeps 0x55 bytes and makes the second byte image differ from
  // the first.
  std::memset(&loaded, 0x55, sizeof loaded);
  BackupJobFromBytes(first, &loaded);
  uint8_t second[kBackupJobSize];
  BackupJobToBytes(loaded, second);
  EXPECT_EQ(std::memcmp(first, second, kBackupJobSize), 0);
  EXPECT_EQ(loaded.startPreset, 5);
  EXPECT_EQ(loaded.startYear, 1995);
  EXPECT_STREQ(loaded.fileMask, "*.TXT");
}

// All 812 bytes are 'A', so no text has an end of its own: each field of 260 bytes keeps 259 and
// gets a NUL. The number fields have no such rule, so endDay reads 0x4141.
TEST(BackupJobBytes, TextFieldsWithoutNulAreCutAtTheirLastByte) {
  uint8_t bytes[kBackupJobSize];
  std::memset(bytes, 'A', sizeof bytes);
  BackupJob job;
  BackupJobFromBytes(bytes, &job);
  EXPECT_EQ(std::strlen(job.saveSetName), 259u);
  EXPECT_EQ(std::strlen(job.sourcePath), 259u);
  EXPECT_EQ(std::strlen(job.fileMask), 259u);
  EXPECT_EQ(job.endDay, 0x4141);
}

// The fields are checked in the order name, source, mask, and the first empty one wins. message
// starts at -1, so the 0 of the last row shows that it is set on success too.
TEST(BackupJobFields, FirstEmptyFieldInOrderWithItsMessage) {
  struct Case {
    const char *name, *source, *mask;
    int field, message;
  } cases[] = {
      {"", "", "", kSaveSetNameField, 2008},
      {"A:\\X", "", "", kSourcePathField, 2009},
      {"A:\\X", "C:\\", "", kFileMaskField, 2010},
      {"", "C:\\", "*.*", kSaveSetNameField, 2008},
      {"A:\\X", "C:\\", "*.*", 0, 0},
  };
  for (const Case& c : cases) {
    int message = -1;
    EXPECT_EQ(CheckBackupJobFields(c.name, c.source, c.mask, &message), c.field);
    EXPECT_EQ(message, c.message);
  }
}

TEST(BackupJobFields, ValidationShowsTheMessageWithTheExclamationIcon) {
  // Must exist before the call, since it records the message boxes the checks below look at.
  TestHost host;
  EXPECT_EQ(ValidateBackupJobFields(nullptr, "A:\\X", "", "*.*"), kSourcePathField);
  ASSERT_EQ(host.Boxes().size(), 1u);
  EXPECT_EQ(host.Boxes()[0].text, msg(9));
  EXPECT_EQ(host.Boxes()[0].title, kBoxTitle);
  EXPECT_EQ(host.Boxes()[0].style, MB_ICONEXCLAMATION);
  EXPECT_EQ(ValidateBackupJobFields(nullptr, "A:\\X", "C:\\", "*.*"), 0);
  // Still 1: the valid job has added no box.
  EXPECT_EQ(host.Boxes().size(), 1u);
}

TEST(BackupJobFields, StoredTextsAreCutTo259BytesNeverInsideACharacter) {
  BackupJob job{};
  std::string ascii(300, 'a');
  // The two-byte character takes bytes 259 and 260. Cutting at 259 would keep its lead byte alone,
  // so the whole character goes and 258 bytes remain.
  std::string kanji = std::string(258, 'b') + "\x95\x5C" + "tail";  // the lead byte is byte 259
  StoreBackupJobTexts(job, ascii.c_str(), kanji.c_str(), "*.*");
  EXPECT_EQ(std::string(job.saveSetName), std::string(259, 'a'));
  EXPECT_EQ(std::string(job.sourcePath), std::string(258, 'b'));
  EXPECT_STREQ(job.fileMask, "*.*");
}

}  // namespace
