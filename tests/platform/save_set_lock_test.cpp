/*
 * Tests the lock that keeps runs from using one save set at the same time, taken either alone or
 * shared. Acquire turns a set's name into a lock file in a common folder outside the set's own, so
 * different names for one folder, and runs of different users, have to meet at the same file. A
 * lock lasts as long as its SaveSetLock object or the process holding it, and the tests rely on
 * scopes and child exits to release it.
 */
#include "platform/save_set_lock.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/platform/platform_fixture.h"

namespace {

namespace fs = std::filesystem;

class SaveSetLockTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    MakeDir("out");
    fs::create_directory_symlink(Root() + "/out", Root() + "/other-name");
    // D: and E: reach one folder, E: through the symbolic link, so a lock keyed on the name as
    // written would miss the clash.
    SetDriveTable({Drive{'D', Root() + "/out", false, 0}, Drive{'E', Root() + "/other-name", false, 0}});
  }
};

using Result = SaveSetLock::Result;

// The lock belongs to the set's folder and base name, not to the name the
// set is reached by.
TEST_F(SaveSetLockTest, OneSetIsOneLockWhateverItsFolderIsCalled) {
  struct Case {
    const char* label;
    const char* other;
    bool otherExclusive;
    Result result;
  } cases[] = {
      {"the same name", "D:\\SET", false, Result::kInUse},
      {"the folder through a link", "E:\\SET", true, Result::kInUse},
      {"the folder by a relative name", "D:\\.\\SET", false, Result::kInUse},
      {"another set in the folder", "D:\\SET2", true, Result::kHeld},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Both locks live in one process and must still conflict. They end with each round, which lets
    // the next one take D:\SET again.
    SaveSetLock writer;
    ASSERT_EQ(writer.Acquire("D:\\SET", SaveSetUse::kAlone), Result::kHeld);
    SaveSetLock other;
    EXPECT_EQ(other.Acquire(c.other, c.otherExclusive ? SaveSetUse::kAlone : SaveSetUse::kShared), c.result);
  }
  SaveSetLock none;
  EXPECT_EQ(none.Acquire("D:\\MISSING\\SET", SaveSetUse::kAlone), Result::kUnavailable);
}

// Lock files are readable by every user whatever the umask, in a folder
// every user may add to, so that another user's run can lock them.
TEST_F(SaveSetLockTest, LockFilesAreOpenToEveryUser) {
  const std::string folder = SaveSetLock::LockFolder();
  struct stat run;
  EXPECT_EQ(folder, lstat("/run/lock", &run) == 0 ? "/run/lock/tallybox-sets" : "/tmp/tallybox-sets");
  // A umask of 077 would cut a new file's 0644 down to 0600, so the mode checked below cannot come
  // from file creation alone.
  const mode_t saved = umask(077);
  SaveSetLock lock;
  ASSERT_EQ(lock.Acquire("D:\\FRESH", SaveSetUse::kAlone), Result::kHeld);
  umask(saved);
  struct stat st;
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 01777u);
  // The lock file held is the one this process has open there.
  size_t files = 0;
  // Each entry here is a link to what a descriptor has open, so a target directly inside the lock
  // folder is a lock file this process holds open.
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const fs::path target = fs::read_symlink(e.path(), error);
    if (error || target.parent_path() != folder) continue;
    ++files;
    ASSERT_EQ(lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0644u);
  }
  EXPECT_EQ(files, 1u);
}

// A run of another user meets the lock, whoever made its file.
TEST_F(SaveSetLockTest, ARunOfAnotherUserMeetsTheLock) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // The other user must be able to pass through both directories to reach the set's folder.
  ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
  ASSERT_EQ(chmod((Root() + "/out").c_str(), 0755), 0);
  // Acquire in a child running as nobody; its result, or -1.
  auto asNobody = [](const char* name, bool exclusive, bool holdUntilEnd, int* endPipe) {
    int ready[2], end[2];
    if (pipe(ready) != 0 || pipe(end) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      // A copy of the writing end left open in the child would keep its own read below from ever
      // seeing the end of the pipe.
      close(end[1]);
      // The group goes first: once the user is no longer root, changing the group would be
      // refused.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(9);
      SaveSetLock lock;
      const char r = static_cast<char>(lock.Acquire(name, exclusive ? SaveSetUse::kAlone : SaveSetUse::kShared));
      if (write(ready[1], &r, 1) != 1) _exit(1);
      char c;
      // Blocks until the parent closes its end, when read returns 0; only an error, such as an
      // interruption, is retried.
      if (holdUntilEnd) while (read(end[0], &c, 1) < 0) {
        }
      _exit(0);
    }
    // With the parent's copy closed, a child that dies before reporting gives an end of file, and
    // the result is -1 instead of a hang.
    close(ready[1]);
    close(end[0]);
    char r = -1;
    if (read(ready[0], &r, 1) != 1) r = -1;
    close(ready[0]);
    if (holdUntilEnd) {
      *endPipe = end[1];
    } else {
      close(end[1]);
      waitpid(pid, nullptr, 0);
    }
    return static_cast<int>(r);
  };
  {
    SaveSetLock mine;
    ASSERT_EQ(mine.Acquire("D:\\BYROOT", SaveSetUse::kAlone), Result::kHeld);
    EXPECT_EQ(asNobody("D:\\BYROOT", false, false, nullptr), static_cast<int>(Result::kInUse));
  }
  {
    SaveSetLock mine;
    ASSERT_EQ(mine.Acquire("D:\\BYROOT", SaveSetUse::kShared), Result::kHeld);
    EXPECT_EQ(asNobody("D:\\BYROOT", false, false, nullptr), static_cast<int>(Result::kHeld));
  }
  int end = -1;
  ASSERT_EQ(asNobody("D:\\BYNOBODY", true, true, &end), static_cast<int>(Result::kHeld));
  SaveSetLock mine;
  EXPECT_EQ(mine.Acquire("D:\\BYNOBODY", SaveSetUse::kShared), Result::kInUse);
  close(end);
  // Closing the pipe only tells the child to leave; waiting until it is reaped makes sure its lock
  // is gone before the next Acquire.
  while (wait(nullptr) > 0) {
  }
  EXPECT_EQ(mine.Acquire("D:\\BYNOBODY", SaveSetUse::kAlone), Result::kHeld);
}

}  // namespace
