/*
 * Checks the Windows-style attribute calls against real files on a drive D: mapped to a folder of
 * the fixture. Read-only is kept in the mode bits, hidden and system in the extended attribute
 * user.tallybox, and a cleared archive bit as a record in archive.state under the home folder,
 * which holds only while the file stays as recorded. Such records wait in memory and are written
 * in batches, by a flush or at a normal exit. Tests therefore call ResetArchiveStateCache to read
 * as a new run would, or fork to get a second process.
 */
#include "platform/attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "platform/archive_state.h"
#include "platform/file.h"
#include "tests/platform/platform_fixture.h"

namespace {

constexpr uint32_t R = FILE_ATTRIBUTE_READONLY;
constexpr uint32_t H = FILE_ATTRIBUTE_HIDDEN;
constexpr uint32_t S = FILE_ATTRIBUTE_SYSTEM;
constexpr uint32_t A = FILE_ATTRIBUTE_ARCHIVE;

class AttributesTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    MakeDir("d");
    SetDriveTable({Drive{'D', Root() + "/d", false, 0}});
  }
  // Support depends on the file system below the test root, so the probe is made in the same
  // folder as the files under test and removed again.
  bool UserXattrsWork() {
    std::string probe = Root() + "/d/probe";
    WriteFile("d/probe", "");
    bool ok = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    unlink(probe.c_str());
    return ok;
  }
  // Appending keeps the inode and changes the size, so it is a modification and not a new file.
  void Append(const std::string& relative, const std::string& bytes) {
    std::ofstream out(Root() + "/" + relative, std::ios::binary | std::ios::app);
    out << bytes;
  }
};

TEST_F(AttributesTest, ReadOnlyIsTheOwnerWriteBit) {
  WriteFile("d/f", "x");
  EXPECT_EQ(GetFileAttributes("D:\\f") & R, 0u);
  chmod((Root() + "/d/f").c_str(), 0444);
  EXPECT_EQ(GetFileAttributes("D:\\f") & R, R);
  EXPECT_TRUE(SetFileAttributes("D:\\f", A));
  struct stat st;
  stat((Root() + "/d/f").c_str(), &st);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  // Setting read-only takes the write bit from owner, group and others alike, hence the mask 0222
  // below, although reading looks at the owner's bit.
  EXPECT_TRUE(SetFileAttributes("D:\\f", R | A));
  stat((Root() + "/d/f").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  EXPECT_EQ(GetFileAttributes("D:\\missing"), kInvalidFileAttributes);
  MakeDir("d/sub");
  // A directory shows no archive bit, unlike a new file.
  EXPECT_EQ(GetFileAttributes("D:\\sub"), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(AttributesTest, HiddenAndSystemLiveInTheExtendedAttribute) {
  if (!UserXattrsWork()) GTEST_SKIP() << "no user extended attributes on " << Root();
  WriteFile("d/f", "x");
  WriteFile("d/.dotfile", "x");
  EXPECT_EQ(GetFileAttributes("D:\\.dotfile") & H, 0u) << "a leading dot does not hide";
  struct Case {
    uint32_t set;
    const char* stored;
  } cases[] = {{H | A, "H"}, {S | A, "S"}, {H | S | R | A, "HS"}, {A, nullptr}};
  // The cases run in turn on one file, each replacing what the last one stored. The plain archive
  // case comes after "HS", so it shows that the attribute is removed and not left empty.
  for (const Case& c : cases) {
    ASSERT_TRUE(SetFileAttributes("D:\\f", c.set)) << c.set;
    EXPECT_EQ(GetFileAttributes("D:\\f"), c.set);
    char value[8] = {};
    // getxattr returns the length and adds no terminator, so the string below is built from n; a
    // negative n means that there is no attribute.
    ssize_t n = getxattr((Root() + "/d/f").c_str(), "user.tallybox", value, sizeof value);
    if (c.stored == nullptr)
      EXPECT_LT(n, 0);
    else
      EXPECT_EQ(std::string(value, n > 0 ? n : 0), c.stored);
  }
  // Set by a user from the shell.
  setxattr((Root() + "/d/f").c_str(), "user.tallybox", "hs", 2, 0);
  // Lower-case letters count as well, though the calls themselves store capitals.
  EXPECT_EQ(GetFileAttributes("D:\\f"), H | S | A);
}

TEST_F(AttributesTest, WithoutExtendedAttributesHiddenAndSystemAreNeverSet) {
  WriteFile("d/f", "x");
  SetExtendedAttributesForTesting(false);
  // The call succeeds even though two of the bits cannot be kept; the next read shows them
  // missing.
  EXPECT_TRUE(SetFileAttributes("D:\\f", H | S | A));
  EXPECT_EQ(GetFileAttributes("D:\\f"), A);
  // With hidden and system dropped and archive cleared no bit is left, and that reads as
  // FILE_ATTRIBUTE_NORMAL instead of 0.
  EXPECT_TRUE(SetFileAttributes("D:\\f", H | S));
  EXPECT_EQ(GetFileAttributes("D:\\f"), FILE_ATTRIBUTE_NORMAL);
  SetExtendedAttributesForTesting(true);
  char value[8];
  // Asks the file system directly, to show that nothing was stored while the support was off.
  EXPECT_LT(getxattr((Root() + "/d/f").c_str(), "user.tallybox", value, sizeof value), 0);
}

TEST_F(AttributesTest, ArchiveClearedAndSetAgainByAModification) {
  WriteFile("d/f", "abc");
  EXPECT_EQ(GetFileAttributes("D:\\f"), A);
  struct stat before, after;
  // The file is made read-only before the first stat, so that setting R below has no mode to
  // change and only the archive bit is at stake.
  chmod((Root() + "/d/f").c_str(), 0444);
  stat((Root() + "/d/f").c_str(), &before);
  ASSERT_TRUE(SetFileAttributes("D:\\f", R));
  stat((Root() + "/d/f").c_str(), &after);
  EXPECT_EQ(GetFileAttributes("D:\\f"), R);
  // Clearing the bit leaves the file itself alone.
  EXPECT_EQ(before.st_ctim.tv_sec, after.st_ctim.tv_sec);
  // A chmod or a write of an extended attribute would move the change time, so an equal one shows
  // that the cleared bit is recorded outside the file.
  EXPECT_EQ(before.st_ctim.tv_nsec, after.st_ctim.tv_nsec);
  EXPECT_EQ(before.st_mode, after.st_mode);
  // The state is in the settings folder and survives a new run.
  ResetArchiveStateCache();
  EXPECT_EQ(GetFileAttributes("D:\\f"), R);
  chmod((Root() + "/d/f").c_str(), 0644);
  // The chmod to 0644 takes read-only off and moves the change time, but size and modification
  // time still match the record.
  EXPECT_EQ(GetFileAttributes("D:\\f"), 0x80u) << "a mode change alone is no modification";
  Append("d/f", "more");
  EXPECT_EQ(GetFileAttributes("D:\\f"), A);
  ASSERT_TRUE(SetFileAttributes("D:\\f", 0));
  EXPECT_EQ(GetFileAttributes("D:\\f"), FILE_ATTRIBUTE_NORMAL);
  // Same size, new mtime.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 0}};
  // The new modification time lies in the past, so the record has to be compared for equality; a
  // test for "newer" would miss this change.
  utimensat(AT_FDCWD, (Root() + "/d/f").c_str(), times, 0);
  EXPECT_EQ(GetFileAttributes("D:\\f"), A);
  ASSERT_TRUE(SetFileAttributes("D:\\f", 0));
  ASSERT_TRUE(SetFileAttributes("D:\\f", A));
  EXPECT_EQ(GetFileAttributes("D:\\f"), A);
}

TEST_F(AttributesTest, ACopyCountsAsNew) {
  WriteFile("d/f", "abc");
  ASSERT_TRUE(SetFileAttributes("D:\\f", 0));
  // cp -a keeps size, mode and modification time, so only the inode tells the copy from the
  // original.
  ASSERT_EQ(system(("cp -a " + Root() + "/d/f " + Root() + "/d/g").c_str()), 0);
  EXPECT_EQ(GetFileAttributes("D:\\f") & A, 0u);
  EXPECT_EQ(GetFileAttributes("D:\\g") & A, A);
}

TEST_F(AttributesTest, LosingOrDamagingTheStateMakesEveryFileChanged) {
  WriteFile("d/f", "abc");
  WriteFile("d/g", "abc");
  ASSERT_TRUE(SetFileAttributes("D:\\f", 0));
  ASSERT_TRUE(SetFileAttributes("D:\\g", 0));
  std::string state = Home() + "/archive.state";
  // A torn record at the end costs nothing already written.
  std::ofstream(state, std::ios::binary | std::ios::app) << "\x01\x02\x03";
  ResetArchiveStateCache();
  EXPECT_EQ(GetFileAttributes("D:\\f") & A, 0u);
  WriteFile("d/h", "abc");
  ASSERT_TRUE(SetFileAttributes("D:\\h", 0));
  ResetArchiveStateCache();
  EXPECT_EQ(GetFileAttributes("D:\\g") & A, 0u);
  // A record added after the stray bytes must read back as well, so they may not shift where the
  // later records begin.
  EXPECT_EQ(GetFileAttributes("D:\\h") & A, 0u);

  // These bytes do not start with a known header, so no record is taken from them. The next write
  // starts the state afresh: f is recorded again, while g stays lost.
  std::ofstream(state, std::ios::binary | std::ios::trunc) << std::string(500, '\xA7');
  ResetArchiveStateCache();
  EXPECT_EQ(GetFileAttributes("D:\\f") & A, A);
  ASSERT_TRUE(SetFileAttributes("D:\\f", 0));
  ResetArchiveStateCache();
  EXPECT_EQ(GetFileAttributes("D:\\f") & A, 0u);
  EXPECT_EQ(GetFileAttributes("D:\\g") & A, A);

  unlink(state.c_str());
  // There is no cache reset before this read, so a lookup has to notice by itself that the file is
  // gone.
  EXPECT_EQ(GetFileAttributes("D:\\f") & A, A);
}

TEST_F(AttributesTest, AnyStateFileBytesAreSurvived) {
  WriteFile("d/f", "abc");
  std::mt19937 random(99);
  for (int round = 0; round < 30; ++round) {
    std::string bytes(random() % 400, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    // Purely random bytes would hardly get past the header check. Even rounds of 8 bytes or more
    // get the first version's header, rounds 1, 5, 9 and so on of 16 or more the second's, and the
    // rest stay random.
    if (round % 2 == 0 && bytes.size() >= 8) bytes.replace(0, 8, "TLBXARC1");
    if (round % 4 == 1 && bytes.size() >= 16) bytes.replace(0, 8, "TLBXARC2");
    std::ofstream(Home() + "/archive.state", std::ios::binary | std::ios::trunc) << bytes;
    ResetArchiveStateCache();
    // The result is not checked, since random records may say anything; the call only has to
    // return. The write after it must then work on whatever was there.
    GetFileAttributes("D:\\f");
    ASSERT_TRUE(SetFileAttributes("D:\\f", 0)) << round;
    ResetArchiveStateCache();
    EXPECT_EQ(GetFileAttributes("D:\\f") & A, 0u) << round;
  }
}

// Each run writes its records in batches (or one by one) while the other
// writes its own; none is lost.
TEST_F(AttributesTest, ConcurrentRunsKeepEachOthersRecords) {
  const int kFiles = 40;
  // Each process has 20 files. A batch of 1 writes every record as it is made; a batch of 3 makes
  // six full batches and leaves two records for the end.
  for (size_t batch : {size_t{0}, size_t{1}, size_t{3}}) {
    SCOPED_TRACE(batch);
    ResetArchiveStateCache();
    unlink((Home() + "/archive.state").c_str());
    SetArchiveBatchForTesting(batch);
    for (int i = 0; i < kFiles; ++i) WriteFile("d/f" + std::to_string(i), "x" + std::to_string(batch));
    // The fork comes after the reset and the unlink, so both processes start with no records,
    // neither in memory nor in the file.
    pid_t child = fork();
    if (child == 0) {
      bool ok = true;
      // The &= does not stop at a failure, so every file is tried and the result still tells of
      // any that failed.
      for (int i = 0; i < kFiles; i += 2) ok &= SetFileAttributes(("D:\\f" + std::to_string(i)).c_str(), 0);
      ok &= FlushArchiveState();
      // _exit skips the exit handlers, which keeps the child out of the test framework's own
      // ending but also means that it must flush first.
      _exit(ok ? 0 : 1);
    }
    bool ok = true;
    for (int i = 1; i < kFiles; i += 2) ok &= SetFileAttributes(("D:\\f" + std::to_string(i)).c_str(), 0);
    int status = -1;
    // The child is waited for before anything is asserted, so a failure in the parent does not
    // leave it running.
    waitpid(child, &status, 0);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The parent has not flushed; the reset must write what it still holds before it forgets its
    // cache, or the last odd files would read as changed.
    ResetArchiveStateCache();
    for (int i = 0; i < kFiles; ++i)
      EXPECT_EQ(GetFileAttributes(("D:\\f" + std::to_string(i)).c_str()), 0x80u) << i;
  }
  SetArchiveBatchForTesting(0);
}

// A run that ends without writing its last batch (killed) leaves those
// files changed; what it wrote in full batches stays, and its own reads
// saw every change at once.
TEST_F(AttributesTest, ABatchNeverWrittenOnlyLeavesFilesChanged) {
  const int kFiles = 7;
  for (int i = 0; i < kFiles; ++i) WriteFile("d/f" + std::to_string(i), "x");
  pid_t child = fork();
  if (child == 0) {
    SetArchiveBatchForTesting(3);
    bool ok = true;
    for (int i = 0; i < kFiles; ++i) {
      ok &= SetFileAttributes(("D:\\f" + std::to_string(i)).c_str(), 0);
      ok &= GetFileAttributes(("D:\\f" + std::to_string(i)).c_str()) == FILE_ATTRIBUTE_NORMAL;
    }
    // Seven files in batches of 3 make two full batches. The record of f6 is still in memory here,
    // and _exit drops it.
    _exit(ok ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ResetArchiveStateCache();
  for (int i = 0; i < kFiles; ++i)
    EXPECT_EQ(GetFileAttributes(("D:\\f" + std::to_string(i)).c_str()) & A, i < 6 ? 0u : A) << i;
}

TEST_F(AttributesTest, PendingChangesReachTheFileByFlushOrExit) {
  WriteFile("d/f", "abc");
  WriteFile("d/g", "abc");
  ASSERT_TRUE(SetFileAttributes("D:\\f", 0));
  // Another process reads only what was written.
  auto otherSees = [](const char* name) {
    pid_t child = fork();
    if (child == 0) {
      // The child inherits the parent's unwritten records through fork. The reset must discard
      // them without writing them, so that the read below depends on the file alone.
      ResetArchiveStateCache();
      _exit(GetFileAttributes(name) & A ? 1 : 0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    // The result is 1 when the other process sees the archive bit, 0 when it does not, and -1 if
    // it did not end normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(otherSees("D:\\f"), 1);
  EXPECT_TRUE(FlushArchiveState());
  EXPECT_EQ(otherSees("D:\\f"), 0);
  // A process that ends normally writes what it holds.
  pid_t child = fork();
  if (child == 0) {
    ResetArchiveStateCache();
    // This is exit and not _exit on purpose: the pending record is written by what runs at a
    // normal end.
    exit(SetFileAttributes("D:\\g", 0) ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The parent does not reset its cache, so it has to pick up a record that another process wrote.
  EXPECT_EQ(GetFileAttributes("D:\\g") & A, 0u);
  // Setting the bit again is a change like any other.
  ASSERT_TRUE(SetFileAttributes("D:\\g", A));
  EXPECT_EQ(GetFileAttributes("D:\\g") & A, A);
  // The other process still sees the bit cleared, as the change back is only in this process's
  // memory until the flush.
  EXPECT_EQ(otherSees("D:\\g"), 0);
  EXPECT_TRUE(FlushArchiveState());
  EXPECT_EQ(otherSees("D:\\g"), 1);
}

TEST_F(AttributesTest, AStateThatCannotBeWrittenIsReported) {
  WriteFile("d/f", "abc");
  MakeDir("home/archive.lock");  // the lock cannot be opened
  // This succeeds because the record only goes into memory; the failure comes out at the flush.
  ASSERT_TRUE(SetFileAttributes("D:\\f", 0));
  EXPECT_EQ(GetFileAttributes("D:\\f") & A, 0u);
  EXPECT_FALSE(FlushArchiveState());
  // With a batch of one the record is written within the call, so the call itself can report the
  // failure.
  SetArchiveBatchForTesting(1);
  EXPECT_FALSE(SetFileAttributes("D:\\f", 0));
  SetArchiveBatchForTesting(0);
  ResetArchiveStateCache();
  EXPECT_EQ(GetFileAttributes("D:\\f") & A, A);
}

TEST_F(AttributesTest, ThroughAnOpenDescriptor) {
  FileHandle f = FileOpen("D:\\r", GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
  ASSERT_TRUE(IsOpenFile(f));
  EXPECT_EQ(FileWrite(f, "data", 4), 4);
  // The attributes are set after the write, as a later write would count as a modification and
  // bring the archive bit back.
  EXPECT_TRUE(FileSetAttributes(f, R));
  EXPECT_EQ(FileClose(f), 0);
  EXPECT_EQ(GetFileAttributes("D:\\r"), R);
}

}  // namespace

namespace {

// The call gets the size and write time that the backup saw and returns 1 when it cleared the bit,
// 0 when the file has changed since and -1 on an error.
TEST_F(AttributesTest, ABackupClearsTheBitThroughItsOpenFileOnlyWhenUnchanged) {
  struct Case {
    const char* name;
    void (*change)(const std::string& host);
    int result;
  } cases[] = {
      {"same", [](const std::string&) {}, 1},
      {"grown", [](const std::string& host) { std::ofstream(host, std::ios::app) << "more"; }, 0},
      {"touched",
       [](const std::string& host) {
         struct timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 0}};
         utimensat(AT_FDCWD, host.c_str(), times, 0);
       },
       0},
      // The name now holds another file: the one read is the one cleared.
      {"replaced",
       [](const std::string& host) {
         rename(host.c_str(), (host + ".old").c_str());
         std::ofstream(host) << "abc";
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string relative = std::string("d/") + c.name;
    const std::string host = Root() + "/" + relative;
    const std::string name = std::string("D:\\") + c.name;
    WriteFile(relative, "abc");
    // Applying read-only through chmod would also take the group's write bit away, so an unchanged
    // 0464 shows that the mode was left alone.
    chmod(host.c_str(), 0464);  // read-only for its owner, writable for the group
    struct stat before, after;
    stat(host.c_str(), &before);
    FileHandle f = FileOpen(name.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    ASSERT_TRUE(IsOpenFile(f));
    FileTime creation, access, write;
    // The time is taken before the change, as a backup would take it before reading; taken later,
    // it would match the changed file.
    ASSERT_TRUE(FileGetTimes(f, &creation, &access, &write));
    c.change(host);
    EXPECT_EQ(FileClearArchiveIfUnchanged(f, 3, write), c.result);
    EXPECT_EQ(FileClose(f), 0);
    // The handle follows the inode and not the name, so after the swap the file that was read is
    // found under ".old".
    const std::string read = std::string(c.name) == "replaced" ? host + ".old" : host;
    EXPECT_EQ(FileClearArchiveIfUnchanged(kInvalidFile, 3, write), -1);
    // Neither the mode nor anything else of the file read changes.
    stat(read.c_str(), &after);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // Only the first case can compare change times, since the other changes may move them by
    // themselves.
    if (c.change == cases[0].change) {
      EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
      EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    }
    ResetArchiveStateCache();
    if (std::string(c.name) == "replaced") {
      EXPECT_EQ(GetFileAttributes((name + ".old").c_str()), R);
      EXPECT_EQ(GetFileAttributes(name.c_str()), A);
    } else {
      // Read-only comes from the missing owner write bit in each case; only the archive bit
      // depends on whether the clearing went through.
      EXPECT_EQ(GetFileAttributes(name.c_str()), c.result == 1 ? R : R | A);
    }
  }
}

TEST_F(AttributesTest, ABackupsClearingThatCannotBeRecordedIsReported) {
  WriteFile("d/f", "abc");
  MakeDir("home/archive.lock");
  // The batch of one makes the record go to the file during the call, where the blocked lock turns
  // the result into -1.
  SetArchiveBatchForTesting(1);
  FileHandle f = FileOpen("D:\\f", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
  ASSERT_TRUE(IsOpenFile(f));
  FileTime creation, access, write;
  ASSERT_TRUE(FileGetTimes(f, &creation, &access, &write));
  EXPECT_EQ(FileClearArchiveIfUnchanged(f, 3, write), -1);
  EXPECT_EQ(FileClose(f), 0);
  SetArchiveBatchForTesting(0);
  ResetArchiveStateCache();
  EXPECT_EQ(GetFileAttributes("D:\\f") & A, A);
}

}  // namespace

namespace {

// A file the open created carries no hidden or system bits to read first;
// one that existed keeps being looked at, and bits set through the handle
// are taken off again by it.
TEST_F(AttributesTest, AttributesThroughTheHandleOfANewOrAnOldFile) {
  if (!UserXattrsWork()) GTEST_SKIP() << "no user extended attributes on " << Root();
  const std::string old = Root() + "/d/old";
  WriteFile("d/old", "x");
  ASSERT_EQ(setxattr(old.c_str(), "user.tallybox", "HS", 2, 0), 0);
  // The old file starts with "HS", so setting 0 must really remove it. For new3 the same handle
  // sets hidden and takes it off; for new4 the second call replaces system with read-only instead
  // of adding to it.
  struct Case {
    const char* name;
    uint32_t disposition;
    std::vector<uint32_t> sets;  // through the handle, in turn
    uint32_t after;
  } cases[] = {
      {"D:\\old", CREATE_ALWAYS, {0}, A},
      {"D:\\new1", CREATE_ALWAYS, {0}, A},
      {"D:\\new2", CREATE_ALWAYS, {H | S}, H | S | A},
      {"D:\\new3", OPEN_ALWAYS, {H, 0}, A},
      {"D:\\new4", CREATE_NEW, {S, R}, R | A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileHandle f = FileOpen(c.name, GENERIC_READ | GENERIC_WRITE, 0, c.disposition, 0);
    ASSERT_TRUE(IsOpenFile(f));
    for (uint32_t a : c.sets) EXPECT_TRUE(FileSetAttributes(f, a | A));
    EXPECT_EQ(FileClose(f), 0);
    EXPECT_EQ(GetFileAttributes(c.name), c.after);
  }
}

}  // namespace
