#include "platform/destination_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/drives.h"
#include "platform/open_files.h"
#include "tests/platform/platform_fixture.h"

namespace {

namespace fs = std::filesystem;

class DestinationDirectoryTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    MakeDir("restore/ok");
    MakeDir("outside");
    WriteFile("restore/file.txt", "x");
    SetDriveTable({Drive{'R', Root(), false, 0}});
    // The three links differ in where they lead: evil leaves the restore tree, alias stays inside
    // it, and named stands for the root itself. Only the last may be followed.
    ASSERT_EQ(symlink((Root() + "/outside").c_str(), (Root() + "/restore/evil").c_str()), 0);
    ASSERT_EQ(symlink((Root() + "/restore/ok").c_str(), (Root() + "/restore/alias").c_str()), 0);
    ASSERT_EQ(symlink((Root() + "/restore").c_str(), (Root() + "/named").c_str()), 0);
  }
};

TEST_F(DestinationDirectoryTest, EachComponentBelowTheRootIsADirectoryNeverALink) {
  struct Case {
    const char* root;
    const char* below;
    bool make;
    DirectoryWalk walk;
  } cases[] = {
      {"R:\\restore", "", false, DirectoryWalk::kOpened},
      {"R:\\restore\\", "ok", false, DirectoryWalk::kOpened},
      {"R:\\restore", "ok\\.\\", false, DirectoryWalk::kOpened},
      {"R:\\named", "ok", false, DirectoryWalk::kOpened},  // the restore path as the user named it
      {"R:\\restore", "new\\deeper", false, DirectoryWalk::kMissing},
      {"R:\\restore", "alias", false, DirectoryWalk::kLink},  // even one that stays inside
      {"R:\\restore", "evil", true, DirectoryWalk::kLink},
      {"R:\\restore", "evil\\new", true, DirectoryWalk::kLink},
      {"R:\\restore", "ok/../../outside", false, DirectoryWalk::kLink},
      {"R:\\restore", "file.txt\\sub", true, DirectoryWalk::kBlocked},
      {"R:\\missing", "", false, DirectoryWalk::kMissing},
      {"R:\\missing", "sub", true, DirectoryWalk::kMissing},  // the root is not made here
      {"R:\\restore", "made\\deeper", true, DirectoryWalk::kOpened},
      {"R:\\restore", "deep\\er", false, DirectoryWalk::kOpened},
      {"R:\\restore", "deep\\er\\evil", false, DirectoryWalk::kLink},  // a link deep down
      {"R:\\restore", "deep\\er\\evil\\x", true, DirectoryWalk::kLink},
  };
  MakeDir("restore/deep/er");
  ASSERT_EQ(symlink((Root() + "/outside").c_str(), (Root() + "/restore/deep/er/evil").c_str()), 0);
  // The kernel's walk of the whole path at once, and the walk one
  // component at a time where that call is not to be had.
  for (bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "whole path" : "by components");
    SetWholePathWalkForTesting(whole);
    for (const Case& c : cases) {
      DestinationDirectory dir;
      EXPECT_EQ(dir.Open(c.root, c.below, c.make), c.walk) << c.root << " " << c.below;
      // The object counts as open for kOpened alone, so a refused walk must not leave a
      // half-opened directory behind.
      EXPECT_EQ(dir.IsOpen(), c.walk == DirectoryWalk::kOpened) << c.below;
    }
  }
  // The switch outlives the DestinationDirectory objects, so it is put back for the tests that run
  // afterwards.
  SetWholePathWalkForTesting(true);
  EXPECT_TRUE(fs::is_directory(Root() + "/restore/made/deeper"));
  // The rows evil and evil\new ask for folders to be made, so an empty outside folder shows that
  // nothing was made through the link.
  EXPECT_TRUE(fs::is_empty(Root() + "/outside"));
  EXPECT_FALSE(fs::exists(Root() + "/missing"));
}

TEST_F(DestinationDirectoryTest, AReplacementTakesTheNameOnlyWhenCommitted) {
  WriteFile("outside/target", "keep");
  const fs::path ok = Root() + "/restore/ok";
  auto entries = [&] { return std::distance(fs::directory_iterator(ok), fs::directory_iterator()); };
  const mode_t mask = umask(022);
  umask(mask);
  // Unnamed where the file system makes such files, named (as on vfat)
  // where it does not: the same outcome either way.
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    SetUnnamedFilesForTesting(unnamed);
    fs::remove_all(ok);
    MakeDir("restore/ok");
    ASSERT_EQ(symlink((Root() + "/outside/target").c_str(), (ok / "T").c_str()), 0);
    DestinationDirectory dir;
    ASSERT_EQ(dir.Open("R:\\restore", "ok", false), DirectoryWalk::kOpened);
    EXPECT_EQ(dir.KindOf("T"), EntryKind::kSymbolicLink);
    EXPECT_EQ(dir.KindOf("missing"), EntryKind::kNothing);
    EXPECT_TRUE(dir.IsSameDirectoryAs("R:\\restore\\alias"));
    EXPECT_FALSE(dir.IsSameDirectoryAs("R:\\restore"));

    FileHandle f = dir.CreateReplacement("T");
    ASSERT_TRUE(IsOpenFile(f));
    ASSERT_TRUE(FileWriteAll(f, "new", 3));
    ASSERT_EQ(FileClose(f), 0);
    dir.DiscardReplacement();
    EXPECT_EQ(dir.KindOf("T"), EntryKind::kSymbolicLink);
    EXPECT_EQ(entries(), 1);

    // Nobody else can open it while it is written: it has no name, or a
    // private mode under its temporary one.
    f = dir.CreateReplacement("T");
    ASSERT_TRUE(IsOpenFile(f));
    struct stat st {};
    ASSERT_EQ(fstat(DescriptorOfFile(f), &st), 0);
    EXPECT_EQ(entries(), unnamed ? 1 : 2);
    EXPECT_EQ(st.st_mode & 07777, unnamed ? (0666 & ~mask) : 0600u);
    ASSERT_TRUE(FileWriteAll(f, "new", 3));
    ASSERT_EQ(dir.CommitReplacement("T", f), DestinationDirectory::Commit::kDone);
    EXPECT_EQ(dir.KindOf("T"), EntryKind::kFile);
    EXPECT_EQ(ReadFile("restore/ok/T"), "new");
    EXPECT_EQ(ReadFile("outside/target"), "keep");
    EXPECT_EQ(entries(), 1);

    // Where nothing stands, the name is taken at once; a directory there
    // is never replaced.
    MakeDir("restore/ok/D");
    for (const char* name : {"N", "D"}) {
      f = dir.CreateReplacement(name);
      ASSERT_TRUE(IsOpenFile(f));
      ASSERT_TRUE(FileWriteAll(f, "n", 1));
      EXPECT_EQ(dir.CommitReplacement(name, f), std::string(name) == "N" ? DestinationDirectory::Commit::kDone
                                                                         : DestinationDirectory::Commit::kNameFailed);
    }
    EXPECT_EQ(ReadFile("restore/ok/N"), "n");
    EXPECT_TRUE(fs::is_empty(ok / "D"));
    EXPECT_EQ(entries(), 3);
  }
  SetUnnamedFilesForTesting(true);
}

}  // namespace
