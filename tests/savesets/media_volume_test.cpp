/*
 * Opens numbered volumes through OpenVolume while a scripted TestHost stands in for the user.
 * Answers are queued before the call, because the media request is handled inside it; afterwards a
 * test compares the status (1 opened, 2 not opened), the fields of the save set s_ and the
 * requests, boxes and wait notes the host recorded. The save set, the job flags and the last
 * confirmed directory carry over from one open to the next, so loops close the file and call
 * ResetMediaState between cases.
 */
#include "savesets/media_volume.h"

#include "savesets/media_dialog.h"
#include "tests/savesets/save_set_fixture.h"

namespace {

class MediaVolumeTest : public SaveSetFixture {
 protected:
  void TearDown() override {
    // The sleep hook is set globally; left in place, it would run in later tests too.
    SetDriveProbeSleepForTesting(nullptr);
    SaveSetFixture::TearDown();
  }
  // The job's flags can be changed by the call: NoWaitForTheFirstMedium finds one bit cleared
  // afterwards.
  uint32_t Open(uint32_t k, uint32_t purpose) {
    return OpenVolume(nullptr, s_, job_.flags, k, purpose, job_.saveSetName);
  }
  void CloseCurrent() {
    if (IsOpenFile(s_.file)) FileClose(s_.file);
    // With a handle left here, the next Open would take it for a previous volume to flush and
    // close.
    s_.file = kInvalidFile;
  }
};

// The capacity bound: "existing size + free" must exceed 131,072 bytes.
TEST_F(MediaVolumeTest, CapacityBound) {
  struct Case {
    uint64_t driveLimit;
    size_t existing;  // bytes already in A:\NAME.001
    uint32_t status;
  } cases[] = {{131072, 0, 2}, {131073, 0, 1}, {131072, 1000, 2}, {131073, 1000, 1},
               {131073, 131073, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.driveLimit << " " << c.existing);
    MapDrives(c.driveLimit);
    // The volume made by the case before would otherwise count as existing bytes.
    std::filesystem::remove(OnA("NAME.001"));
    if (c.existing) WriteHostFile(OnA("NAME.001"), Bytes(c.existing, 1));
    ResetMediaState();
    TestHost host;
    host.TypeDirectory("A:\\");
    EXPECT_EQ(Open(1, kPurposeBackup), c.status);
    const auto calls = host.MediaCalls();
    ASSERT_EQ(calls.size(), 1u);
    if (c.status == 1) {
      // Existing bytes count as usable because the volume is overwritten: with a limit of 131,073
      // and 1,000 bytes there, 130,073 are free and the sum is 131,073 again.
      EXPECT_EQ(s_.remaining, 131073u);
      EXPECT_TRUE(calls[0].errorTexts.empty());
    } else {
      EXPECT_EQ(calls[0].errorTexts, std::vector<std::string>{msg(28)});
      const TestHost::Box box = host.Boxes()[0];
      EXPECT_EQ(box.style, MB_ICONEXCLAMATION);
      EXPECT_EQ(box.title, "Tallybox for Win32");
      EXPECT_TRUE(box.overDisabledDialog);
    }
    CloseCurrent();
  }
}

// A typed drive without a backslash gets one, and that completed form is what LastMediaDir keeps.
// The directory offered beforehand comes from the save set's own name.
TEST_F(MediaVolumeTest, DriveAloneBecomesItsRoot) {
  TestHost host;
  host.TypeDirectory("A:");
  ASSERT_EQ(Open(1, kPurposeBackup), 1u);
  EXPECT_STREQ(s_.directory, "A:\\");
  EXPECT_STREQ(s_.fileName, "A:\\NAME.001");
  EXPECT_STREQ(LastMediaDir, "A:\\");
  EXPECT_TRUE(std::filesystem::exists(OnA("NAME.001")));
  const auto calls = host.MediaCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].shown);
  EXPECT_EQ(calls[0].offeredDirectory, "C:\\BK\\");
  EXPECT_NE(calls[0].requestText.find("No.1"), std::string::npos);
}

// The number is padded to three digits but not limited to them, so volume 1000 simply gets a
// longer suffix.
TEST_F(MediaVolumeTest, VolumeFileNames) {
  struct Case {
    const char* directory;
    const char* base;
    uint32_t k;
    const char* name;
  } cases[] = {{"C:\\BK\\", "WEEK.SET", 1, "C:\\BK\\WEEK.SET.001"},
               {"C:\\BK\\", "WEEK.SET", 2, "C:\\BK\\WEEK.SET.002"},
               {"C:\\BK\\", "WEEK.SET", 999, "C:\\BK\\WEEK.SET.999"},
               {"C:\\BK\\", "WEEK.SET", 1000, "C:\\BK\\WEEK.SET.1000"},
               {"A:\\", "NAME", 12, "A:\\NAME.012"}};
  for (const Case& c : cases) {
    char out[kMaxPath];
    ASSERT_TRUE(FormVolumeName(c.directory, c.base, c.k, out));
    EXPECT_STREQ(out, c.name);
  }
  char out[kMaxPath];
  // 3 + 250 + 1 make 254 bytes; ".001" adds 4, which leaves room for a one-byte base name. A name
  // that does not fit leaves the output empty, not cut short.
  const std::string longDir = "C:\\" + std::string(250, 'D') + "\\";
  EXPECT_TRUE(FormVolumeName(longDir.c_str(), "N", 1, out));   // 259 bytes
  EXPECT_FALSE(FormVolumeName(longDir.c_str(), "NA", 1, out));  // 260
  EXPECT_STREQ(out, "");
}

// The split falls at the last backslash, and the dot in WEEK.SET stays part of the base name.
TEST_F(MediaVolumeTest, SaveSetNameSplitsIntoDirectoryAndBaseName) {
  std::strcpy(job_.saveSetName, "C:\\BK\\WEEK.SET");
  WriteHostFile(OnC("BK/WEEK.SET.1000"), Bytes(3, 0));
  TestHost host;
  ASSERT_EQ(Open(1000, kPurposeRestore), 1u);
  EXPECT_STREQ(s_.directory, "C:\\BK\\");
  EXPECT_STREQ(s_.baseName, "WEEK.SET");
  EXPECT_STREQ(s_.fileName, "C:\\BK\\WEEK.SET.1000");
  // The request is recorded even when the volume is found at once; shown tells whether the user
  // would have seen it.
  EXPECT_FALSE(host.MediaCalls()[0].shown);
}

// What the user types, and the message button 1 then shows.
TEST_F(MediaVolumeTest, RefusedDirectories) {
  SetDriveTable({Drive{'C', (root_ / "c").string(), false, 0},
                 Drive{'R', (root_ / "a").string(), true, 0}});
  // Q: and R: never become ready here, so the waits between probes are made to take no time.
  SetDriveProbeSleepForTesting([](uint32_t) {});
  struct Case {
    std::string typed;
    int message;
  } cases[] = {
      {"\\\\server\\share", 2031}, {"\\\\server\\share\\BK\\", 2031}, {"", 2031},
      {"1:\\", 2031}, {"BK", 2031},
      {"Q:\\", 2131},   // not in the drive table
      {"R:\\", 2131},   // removable, nothing mounted there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TestHost host;
    host.TypeDirectory(c.typed);
    EXPECT_EQ(Open(1, kPurposeBackup), 2u);
    const auto calls = host.MediaCalls();
    ASSERT_EQ(calls.size(), 1u);
    // The table holds the full message numbers while msg() counts from 2000: 2131 is msg(131).
    EXPECT_EQ(calls[0].errorTexts, std::vector<std::string>{msg(c.message - 2000)});
    EXPECT_FALSE(IsOpenFile(s_.file));
    // Each case starts without a directory remembered from the one before.
    ResetMediaState();
  }
}

// A volume file name of 260 bytes or more does not fit; 259 does.
TEST_F(MediaVolumeTest, LongestVolumeFileName) {
  const std::string dir(240, 'D');
  std::filesystem::create_directories(OnC(dir));
  std::strcpy(job_.saveSetName, "C:\\BK\\NAME");
  for (int extra : {0, 1}) {
    SCOPED_TRACE(extra);
    // "C:\" + 240 + "\" + base + ".001": 248 bytes and the base name.
    const std::string base = std::string(11 + extra, 'B');
    // The base name comes from the save set name, the directory from what is typed; together they
    // give 248 + 11 = 259 bytes, then 260.
    std::snprintf(job_.saveSetName, kMaxPath, "C:\\BK\\%s", base.c_str());
    TestHost host;
    host.TypeDirectory("C:\\" + dir);
    const uint32_t status = Open(1, kPurposeBackup);
    if (extra == 0) {
      EXPECT_EQ(status, 1u);
      EXPECT_EQ(std::strlen(s_.fileName), 259u);
      EXPECT_TRUE(std::filesystem::exists(OnC(dir + "/" + base + ".001")));
    } else {
      EXPECT_EQ(status, 2u);
      EXPECT_EQ(host.MediaCalls()[0].errorTexts, std::vector<std::string>{msg(31)});
    }
    CloseCurrent();
    ResetMediaState();
  }
}

// A restore looks for each following volume in the directory already in use and asks only when the
// file is missing there.
TEST_F(MediaVolumeTest, ReadingFindsTheNextVolumeWithoutAsking) {
  WriteHostFile(OnC("BK/NAME.001"), Bytes(4, 0));
  WriteHostFile(OnC("BK/NAME.002"), Bytes(4, 0));
  TestHost host;
  ASSERT_EQ(Open(1, kPurposeRestore), 1u);
  ASSERT_EQ(Open(2, kPurposeRestore), 1u);
  const auto calls = host.MediaCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[0].shown);
  EXPECT_FALSE(calls[1].shown);
  EXPECT_TRUE(host.Boxes().empty());
  // Reading never creates a volume: a missing one is asked for, and
  // button 1 says it cannot be found.
  host.PressContinue();
  EXPECT_EQ(Open(3, kPurposeRestore), 2u);
  EXPECT_FALSE(std::filesystem::exists(OnC("BK/NAME.003")));
  const auto third = host.MediaCalls()[2];
  EXPECT_TRUE(third.shown);
  EXPECT_EQ(third.errorTexts, std::vector<std::string>{msg(30)});
  EXPECT_FALSE(IsOpenFile(s_.file));
}

// The no-wait flag is good for one volume. Opening volume 1 takes it out of the job's flags,
// leaving BJ_APPEND alone, and notes it in noWaitFirst; opening volume 2 clears that note, so its
// request is shown and beeps.
TEST_F(MediaVolumeTest, NoWaitForTheFirstMedium) {
  job_.flags = BJ_NO_WAIT_FIRST_MEDIUM | BJ_APPEND;
  BeepOnMediaExchange = 1;
  TestHost host;
  ASSERT_EQ(Open(1, kPurposeBackup), 1u);
  EXPECT_EQ(job_.flags, BJ_APPEND);
  EXPECT_EQ(s_.noWaitFirst, 1u);
  // Volume 2 is asked for in the ordinary way and needs an answer.
  host.PressContinue();
  ASSERT_EQ(Open(2, kPurposeBackup), 1u);
  EXPECT_EQ(s_.noWaitFirst, 0u);
  const auto calls = host.MediaCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[0].shown);
  EXPECT_EQ(calls[0].beeps, 0);
  EXPECT_TRUE(calls[1].shown);
  EXPECT_EQ(calls[1].beeps, 1);
  // Volume 1 was flushed and closed under the wait note 2076.
  EXPECT_EQ(host.WaitTexts(), std::vector<std::string>{msg(76)});
}

TEST_F(MediaVolumeTest, LaterRequestsOfferTheDirectoryLastConfirmed) {
  TestHost host;
  host.TypeDirectory("A:\\");
  host.PressContinue();
  ASSERT_EQ(Open(1, kPurposeBackup), 1u);
  ASSERT_EQ(Open(2, kPurposeBackup), 1u);
  EXPECT_STREQ(s_.fileName, "A:\\NAME.002");
  CloseCurrent();
  // Forgets the confirmed A:\, so the request for volume 3 offers the save set's own directory
  // again.
  ResetMediaState();
  host.PressCancel();
  EXPECT_EQ(Open(3, kPurposeBackup), 2u);
  const auto calls = host.MediaCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].offeredDirectory, "A:\\");
  EXPECT_EQ(calls[2].offeredDirectory, "C:\\BK\\");
}

// A host that leaves the request unanswered has cancelled it.
TEST_F(MediaVolumeTest, UnansweredRequestIsCancelled) {
  struct SilentHost : TestHost {
    void MediaRequest(Window, SaveSet&) override {}
  } host;
  // Starts from success, so a status left over from before could not pass for a cancelled request.
  s_.status = 1;
  EXPECT_EQ(Open(1, kPurposeBackup), 2u);
  EXPECT_FALSE(std::filesystem::exists(OnC("BK/NAME.001")));
}

// WaitForDrive probes once a second until the drive is ready (1) or it gives up (2). The wait note
// appears only if it has to wait, and is taken down once either way.
TEST_F(MediaVolumeTest, WaitingForADrive) {
  // The hook captures nothing, so whatever it uses has to be static.
  static int probes;
  static std::string cDir, qDir;
  cDir = (root_ / "c").string();
  qDir = (root_ / "a").string();
  probes = 0;
  SetDriveProbeSleepForTesting([](uint32_t ms) {
    EXPECT_EQ(ms, 1000u);
    // Q: appears during the third sleep, so the probe after it succeeds.
    if (++probes == 3)
      SetDriveTable({Drive{'C', cDir, false, 0}, Drive{'Q', qDir, false, 0}});
  });
  {
    TestHost host;
    EXPECT_EQ(WaitForDrive(nullptr, "Q:\\NAME.001"), 1);
    EXPECT_EQ(probes, 3);
    EXPECT_EQ(host.WaitTexts(), std::vector<std::string>{msg(130)});
    EXPECT_EQ(host.CallCount(TestHost::Call::kWaitOff), 1);
  }
  {
    TestHost host;
    probes = 0;
    EXPECT_EQ(WaitForDrive(nullptr, "Q:\\NAME.001"), 1);
    // Q: is still mapped from the block above, so there is no sleep and no note.
    EXPECT_EQ(probes, 0);
    EXPECT_TRUE(host.WaitTexts().empty());
  }
  {
    MapDrives(0);
    TestHost host;
    // Starting past 3 keeps the hook from mapping Q: again. 115 - 100 gives 15 sleeps, about 15
    // seconds in real use, before it gives up.
    probes = 100;
    EXPECT_EQ(WaitForDrive(nullptr, "P:\\NAME.001"), 2);
    EXPECT_EQ(probes, 115);
    EXPECT_EQ(host.CallCount(TestHost::Call::kWaitOff), 1);
  }
}

// Button 1 on a drive that becomes ready while waited for goes on checking.
TEST_F(MediaVolumeTest, ContinueWaitsForTheDrive) {
  static std::string cDir, qDir;
  cDir = (root_ / "c").string();
  qDir = (root_ / "a").string();
  // The drive turns up in the first sleep, so the first check fails and a later one succeeds.
  SetDriveProbeSleepForTesting([](uint32_t) {
    SetDriveTable({Drive{'C', cDir, false, 0}, Drive{'Q', qDir, false, 0}});
  });
  TestHost host;
  host.TypeDirectory("Q:\\");
  ASSERT_EQ(Open(1, kPurposeBackup), 1u);
  EXPECT_STREQ(s_.fileName, "Q:\\NAME.001");
  EXPECT_TRUE(host.MediaCalls()[0].errorTexts.empty());
  EXPECT_EQ(host.WaitTexts(), std::vector<std::string>{msg(130)});
}

TEST_F(MediaVolumeTest, DriveProbes) {
  SetDriveTable({Drive{'C', (root_ / "c").string(), false, 0},
                 Drive{'R', (root_ / "a").string(), true, 0}});
  // This test creates no volume file: the drive alone decides, and a path may be just the drive.
  // An empty path counts as not ready.
  EXPECT_NE(IsDriveReady("C:\\BK\\NAME.001"), 0);
  EXPECT_NE(IsDriveReady("C:"), 0);
  EXPECT_EQ(IsDriveReady("R:\\NAME.001"), 0);
  EXPECT_EQ(IsDriveReady("Q:\\NAME.001"), 0);
  EXPECT_EQ(IsDriveReady(""), 0);
}

// "Existing size + free" saturates instead of wrapping: a sparse existing
// volume of 4.5 GiB.
TEST_F(MediaVolumeTest, CapacitySaturates) {
  WriteHostFile(OnC("BK/NAME.001"), {});
  // 4.5 GiB is more than 32 bits can hold; wrapped, it would leave only 0.5 GiB plus the free
  // space.
  std::filesystem::resize_file(OnC("BK/NAME.001"), (9ull << 30) / 2);
  TestHost host;
  host.PressContinue();
  ASSERT_EQ(Open(1, kPurposeBackup), 1u);
  EXPECT_EQ(s_.remaining, 0xFFFFFFFFu);
}

TEST_F(MediaVolumeTest, FreeBytesSaturate) {
  const std::filesystem::space_info space = std::filesystem::space(root_);
  // The result saturates just below 4 GiB; asking for twice that leaves a margin if other programs
  // use up space meanwhile.
  if (space.available < (8ull << 30)) GTEST_SKIP() << "needs 8 GiB free";
  EXPECT_EQ(DriveFreeBytes("C:\\BK\\NAME.001"), 0xFFFFFFFFu);
}

// The volume before is closed ahead of the request for the next, so cancelling leaves its data
// complete on disk and no volume open.
TEST_F(MediaVolumeTest, CancelKeepsThePreviousVolumeClosed) {
  TestHost host;
  host.PressContinue();
  ASSERT_EQ(Open(1, kPurposeBackup), 1u);
  ASSERT_EQ(FileWrite(s_.file, "abc", 3), 3);
  host.PressCancel();
  EXPECT_EQ(Open(2, kPurposeBackup), 2u);
  EXPECT_FALSE(IsOpenFile(s_.file));
  EXPECT_EQ(ReadHostFile(OnC("BK/NAME.001")), Text("abc", false));
  // Share mode 0 asks for sole use of the file, which a handle still open on volume 1 would stand
  // in the way of.
  FileHandle again = FileOpen("C:\\BK\\NAME.001", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, 0);
  EXPECT_TRUE(IsOpenFile(again));
  FileClose(again);
}

// "表" is 0x95 0x5C in code page 932: its second byte is no backslash.
TEST_F(MediaVolumeTest, DoubleByteNamesEndingIn5C) {
  std::filesystem::create_directories(OnC("\u8868"));
  std::strcpy(job_.saveSetName, "C:\\BK\\\x95\x5C");
  TestHost host;
  host.TypeDirectory("C:\\\x95\x5C");
  ASSERT_EQ(Open(1, kPurposeBackup), 1u);
  // A byte-by-byte search for the last backslash would stop inside the character and leave an
  // empty base name.
  EXPECT_STREQ(s_.baseName, "\x95\x5C");
  // The typed directory ends in 0x5C but not in a backslash, so a separator still has to be added.
  EXPECT_STREQ(s_.directory, "C:\\\x95\x5C\\");
  EXPECT_STREQ(s_.fileName, "C:\\\x95\x5C\\\x95\x5C.001");
  EXPECT_TRUE(std::filesystem::exists(OnC("\u8868/\u8868.001")));
}

// A handle that no open file stands behind: its flush and close fail.
TEST_F(MediaVolumeTest, FailedFlushOfTheFullVolume) {
  // The number is not kInvalidFile, so the save set seems to have a volume open.
  const FileHandle dead = FileHandle{1} << 20;
  {
    TestHost host;
    s_.file = dead;
    s_.purpose = kPurposeBackup;
    // Data of a backup volume may be lost when its flush fails, so the run stops with a box before
    // any request for volume 2 is made.
    EXPECT_EQ(Open(2, kPurposeBackup), 2u);
    EXPECT_EQ(s_.status, 2u);
    EXPECT_EQ(host.BoxTexts(), std::vector<std::string>{msg(33)});
    EXPECT_EQ(host.Boxes()[0].style, MB_ICONHAND);
    EXPECT_TRUE(host.MediaCalls().empty());
    EXPECT_FALSE(IsOpenFile(s_.file));
  }
  {
    // Nothing was written to a volume being read: the next one is opened.
    WriteHostFile(OnC("BK/NAME.002"), Bytes(4, 0));
    TestHost host;
    s_.file = dead;
    // The purpose stored with the open volume says it was being read, so the failed close is
    // passed over without a box.
    s_.purpose = kPurposeRestore;
    EXPECT_EQ(Open(2, kPurposeRestore), 1u);
    EXPECT_TRUE(host.Boxes().empty());
  }
}

}  // namespace
