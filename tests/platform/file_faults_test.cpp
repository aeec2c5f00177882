/*
 * Plants faults in the file layer and checks that callers see them with the right error. A test
 * adds a fault for one operation, naming the call to fail, the error, a path filter and whether
 * later calls fail as well. It then does ordinary file work on drive D and compares results, the
 * fired count and the bytes left on disk. Faults and their counters are shared by all handles,
 * which is why a test that needs a fresh count clears them first.
 */
#include "platform/file_faults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/drives.h"
#include "platform/file.h"
#include "platform/profile.h"
#include "tests/platform/platform_fixture.h"

namespace {

class FileFaultsTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    SetDriveTable({Drive{'D', Root(), false, 0}});
  }
  // Asks for no sharing and CREATE_ALWAYS, so an existing file of that name is emptied.
  static FileHandle Create(const char* name, uint32_t flags = 0) {
    return FileOpen(name, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, flags);
  }
};

TEST_F(FileFaultsTest, TheNthCallOfEachOperationFailsWithTheChosenError) {
  const struct {
    FileOperation operation;
    int nth;
    int error;
  } cases[] = {
      {FileOperation::kOpen, 2, EACCES},  {FileOperation::kWrite, 3, EIO},
      {FileOperation::kFlush, 1, EIO},    {FileOperation::kClose, 2, EDQUOT},
      {FileOperation::kRename, 1, EXDEV},
  };
  for (const auto& c : cases) {
    // Each row needs its own counters; a fault left from the row before would also upset the fired
    // count of 1 expected below.
    ClearFileFaultsForTesting();
    AddFileFaultForTesting({c.operation, c.nth, c.error, "", false});
    // Three rounds of open, write three times, flush, close, rename.
    int failedRound = 0, failedCall = 0, failures = 0, error = 0;
    for (int round = 1; round <= 3; ++round) {
      std::string name = "D:\\f" + std::to_string(round);
      FileHandle f = Create(name.c_str());
      // Calls are numbered within a round: 0 opens, 1 to 3 write, 4 flushes, 5 closes and 6
      // renames. The error is read at once, before another call can change it. Only the last
      // failure is kept, which is enough because the count must be 1.
      auto note = [&](bool ok, int call) {
        if (ok) return;
        ++failures;
        failedRound = round;
        failedCall = call;
        error = LastError();
      };
      note(IsOpenFile(f), 0);
      // Without a handle the rest of the round has nothing to act on. The next rounds still run
      // and show that the fault fired once only.
      if (!IsOpenFile(f)) continue;
      for (int w = 1; w <= 3; ++w) note(FileWrite(f, "abc", 3) == 3, w);
      const int flushed = FileFlush(f);
      note(flushed == 0, 4);
      const int closed = FileClose(f);
      note(closed == 0, 5);
      // Flush and close return the error number itself, so the value is compared directly and not
      // only through LastError.
      if (c.operation == FileOperation::kFlush && flushed != 0) {
        EXPECT_EQ(flushed, c.error);
      }
      if (c.operation == FileOperation::kClose && closed != 0) {
        EXPECT_EQ(closed, c.error);
      }
      note(FileReplace(name.c_str(), (name + "r").c_str()), 6);
    }
    // On these handles without write-behind a failed flush is not repeated by the close, and a
    // failed close does not stop the rename; either would raise the count to 2.
    EXPECT_EQ(failures, 1) << static_cast<int>(c.operation);
    EXPECT_EQ(error, c.error) << static_cast<int>(c.operation);
    EXPECT_EQ(FileFaultsFired(), 1);
    // Writes count over all files: the third is the first round's last.
    const int call = c.operation == FileOperation::kOpen    ? 0
                     : c.operation == FileOperation::kWrite ? 3
                     : c.operation == FileOperation::kFlush ? 4
                     : c.operation == FileOperation::kClose ? 5
                                                            : 6;
    EXPECT_EQ(failedCall, call) << static_cast<int>(c.operation);
    // Open, flush, close and rename happen once per round, so their nth call falls in round nth:
    // the second close is in round 2.
    EXPECT_EQ(failedRound, c.operation == FileOperation::kWrite ? 1 : c.nth) << static_cast<int>(c.operation);
  }
}

TEST_F(FileFaultsTest, AFilterLimitsTheFaultToMatchingPathsAndLaterCallsFailToo) {
  // Only writes to paths containing /full are counted, and with the last field true the fault
  // stays on after the second such write.
  AddFileFaultForTesting({FileOperation::kWrite, 2, ENOSPC, "/full", true});
  FileHandle other = Create("D:\\other");
  FileHandle full = Create("D:\\full");
  ASSERT_TRUE(IsOpenFile(other));
  ASSERT_TRUE(IsOpenFile(full));
  EXPECT_EQ(FileWrite(full, "abc", 3), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(FileWrite(other, "abc", 3), 3);
    // A full disk takes nothing; the caller sees a short write.
    EXPECT_EQ(FileWrite(full, "abc", 3), 0);
    EXPECT_EQ(LastError(), ENOSPC);
  }
  EXPECT_EQ(FileClose(other), 0);
  EXPECT_EQ(FileClose(full), 0);
  // The first write to full passes and the three in the loop fail. The three to other are neither
  // failed nor counted, so its nine bytes all arrive.
  EXPECT_EQ(FileFaultsFired(), 3);
  EXPECT_EQ(ReadFile("full"), "abc");
  EXPECT_EQ(ReadFile("other"), "abcabcabc");
}

TEST_F(FileFaultsTest, AFailedGatheredWriteIsReportedAgainByFlushAndClose) {
  AddFileFaultForTesting({FileOperation::kWrite, 2, EIO, "", false});
  FileHandle f = Create("D:\\volume", FILE_FLAG_WRITE_BEHIND);
  ASSERT_TRUE(IsOpenFile(f));
  EXPECT_EQ(FileWrite(f, "abc", 3), 3);
  EXPECT_EQ(FileWrite(f, "def", 3), -1);
  // The fault fires once, on the second write. This third write fails because the handle remembers
  // the error, and flush and close return the same one.
  EXPECT_EQ(FileWrite(f, "ghi", 3), -1);
  EXPECT_EQ(FileFlush(f), EIO);
  EXPECT_EQ(FileClose(f), EIO);
}

TEST_F(FileFaultsTest, AFailedRenameLeavesBothNamesAndAFailedOpenCreatesNothing) {
  WriteFile("from", "new");
  WriteFile("to", "old");
  AddFileFaultForTesting({FileOperation::kRename, 1, EIO, "/to", false});
  EXPECT_FALSE(FileReplace("D:\\from", "D:\\to"));
  EXPECT_EQ(LastError(), EIO);
  EXPECT_EQ(ReadFile("to"), "old");
  EXPECT_EQ(ReadFile("from"), "new");

  AddFileFaultForTesting({FileOperation::kOpen, 1, EMFILE, "/fresh", false});
  EXPECT_FALSE(IsOpenFile(Create("D:\\fresh")));
  EXPECT_EQ(LastError(), EMFILE);
  // The fault has to strike before the file is created, or an empty file would remain.
  EXPECT_FALSE(FileExists("D:\\fresh"));
  // A temporary file is opened too.
  MakeDir("temp");
  char name[kMaxPath];
  // The temporary name is not known beforehand, so the filter names the folder instead.
  AddFileFaultForTesting({FileOperation::kOpen, 1, ENOSPC, "/temp/", false});
  EXPECT_EQ(GetTempFileName("D:\\temp", "TLBX", 0, name), 0u);
  EXPECT_EQ(LastError(), ENOSPC);
  EXPECT_TRUE(std::filesystem::is_empty(Root() + "/temp"));
  // The fault was for one call, so the same request now succeeds.
  EXPECT_NE(GetTempFileName("D:\\temp", "TLBX", 0, name), 0u);
  ClearFileFaultsForTesting();
  EXPECT_TRUE(FileReplace("D:\\from", "D:\\to"));
  EXPECT_EQ(ReadFile("to"), "new");
}

TEST_F(FileFaultsTest, TheSettingsFileSaveMeetsEveryKindOfFault) {
  WriteFile("home/TLBX32.INI", "[A]\r\nk=old\r\n");
  // The settings file is written once, before the loop. Each failed save has to leave the old text
  // whole, and the next round starts from it.
  for (FileOperation op : {FileOperation::kOpen, FileOperation::kWrite, FileOperation::kFlush,
                           FileOperation::kClose, FileOperation::kRename}) {
    ClearFileFaultsForTesting();
    AddFileFaultForTesting({op, 1, EIO, "TLBX32.INI", false});
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "new", "D:\\home\\TLBX32.INI")) << static_cast<int>(op);
    // A count of 1 proves that the save really performs this operation on a path with the file's
    // name in it; otherwise the fault would never be met.
    EXPECT_EQ(FileFaultsFired(), 1) << static_cast<int>(op);
    EXPECT_EQ(ReadFile("home/TLBX32.INI"), "[A]\r\nk=old\r\n") << static_cast<int>(op);
  }
}

}  // namespace
