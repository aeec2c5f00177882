#include "platform/archive_state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/attributes.h"
#include "tests/platform/platform_fixture.h"

namespace {

constexpr uint32_t A = FILE_ATTRIBUTE_ARCHIVE;

struct StoredRecord {
  uint8_t kind;
  uint64_t device, inode;
  int64_t mtime;
  uint64_t size;
  std::string path;
};

uint64_t Le(const std::string& b, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}
void PutLe(std::string* b, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b->push_back(static_cast<char>(v >> (8 * i)));
}

class ArchiveStateTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    MakeDir("d");
    SetDriveTable({Drive{'D', Root() + "/d", false, 0}});
  }
  void TearDown() override {
    SetArchiveBatchForTesting(0);
    SetArchiveRewriteForTesting(0);
    PlatformFixture::TearDown();
  }
  std::string StatePath() const { return Home() + "/archive.state"; }
  std::string Host(const std::string& name) const { return Root() + "/d/" + name; }
  static std::string OnDrive(const std::string& name) { return "D:\\" + name; }
  uint32_t Archive(const std::string& name) { return GetFileAttributes(OnDrive(name).c_str()) & A; }
  static struct stat Stat(const std::string& host) {
    struct stat st {};
    EXPECT_EQ(stat(host.c_str(), &st), 0) << host;
    return st;
  }
  // The records of the state file as it stands (it must be of the current
  // version).
  std::vector<StoredRecord> Stored() {
    std::ifstream in(StatePath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string b = s.str();
    EXPECT_GE(b.size(), static_cast<size_t>(kArchiveHeadSize));
    if (b.size() < static_cast<size_t>(kArchiveHeadSize)) return {};
    EXPECT_EQ(b.substr(0, 8), kArchiveStateMagic);
    std::vector<StoredRecord> records;
    size_t at = kArchiveHeadSize;
    while (at + kArchiveRecordFixedSize <= b.size()) {
      StoredRecord r{static_cast<uint8_t>(b[at]), Le(b, at + 1, 8), Le(b, at + 9, 8),
                     static_cast<int64_t>(Le(b, at + 17, 8)), Le(b, at + 25, 8), ""};
      size_t length = Le(b, at + 33, 2);
      r.path = b.substr(at + kArchiveRecordFixedSize, length);
      records.push_back(r);
      at += kArchiveRecordFixedSize + length;
    }
    EXPECT_EQ(at, b.size());
    return records;
  }
};

// A state file of the first version (records without a path) is read as
// it was; the next write turns it into the current version, and the
// records a lookup found by name carry that name from then on.
TEST_F(ArchiveStateTest, AFileOfTheFirstVersionIsReadAndMigrated) {
  WriteFile("d/f", "abc");
  WriteFile("d/g", "abcd");
  WriteFile("d/h", "x");
  const struct stat f = Stat(Host("f")), g = Stat(Host("g")), h = Stat(Host("h"));
  auto record = [](std::string* b, uint8_t kind, const struct stat& st) {
    b->push_back(static_cast<char>(kind));
    PutLe(b, st.st_dev, 8);
    PutLe(b, st.st_ino, 8);
    PutLe(b, static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000ull + st.st_mtim.tv_nsec, 8);
    PutLe(b, st.st_size, 8);
  };
  struct stat ghost = f;  // a file no name leads to
  ghost.st_ino = 0x7FFFFFFFF0ull;
  std::string v1 = kArchiveStateMagicV1;
  record(&v1, 1, f);
  record(&v1, 1, g);
  record(&v1, 1, h);
  record(&v1, 0, h);  // set again later
  record(&v1, 1, ghost);
  ASSERT_EQ(v1.size(), 8u + 5 * kArchiveRecordSizeV1);
  std::ofstream(StatePath(), std::ios::binary | std::ios::trunc) << v1;
  ResetArchiveStateCache();

  EXPECT_EQ(Archive("f"), 0u);
  EXPECT_EQ(Archive("g"), 0u);
  EXPECT_EQ(Archive("h"), A);
  WriteFile("d/n", "new");
  ASSERT_TRUE(SetFileAttributes(OnDrive("n").c_str(), 0));
  ASSERT_TRUE(FlushArchiveState());

  std::map<uint64_t, StoredRecord> byInode;
  for (const StoredRecord& r : Stored()) byInode[r.inode] = r;
  const struct stat n = Stat(Host("n"));
  ASSERT_EQ(byInode.size(), 4u);
  EXPECT_EQ(byInode[f.st_ino].path, Host("f"));
  EXPECT_EQ(byInode[g.st_ino].path, Host("g"));
  EXPECT_EQ(byInode[n.st_ino].path, Host("n"));
  EXPECT_EQ(byInode[ghost.st_ino].path, "");  // nothing tells where it is: kept
  EXPECT_EQ(byInode[f.st_ino].size, 3u);
  for (const auto& [inode, r] : byInode) EXPECT_EQ(r.kind, 1) << inode;

  ResetArchiveStateCache();
  EXPECT_EQ(Archive("f"), 0u);
  EXPECT_EQ(Archive("g"), 0u);
  EXPECT_EQ(Archive("n"), 0u);
  EXPECT_EQ(Archive("h"), A);
}

// When the file is rewritten, a record whose path names no file, or
// another file than the one recorded, is left out: that file then counts
// as changed, which can only make a backup take more.
TEST_F(ArchiveStateTest, ARewriteDropsRecordsWhosePathNoLongerNamesTheirFile) {
  struct Case {
    const char* name;
    void (*change)(const std::string& host);
    bool kept;
  } cases[] = {
      {"unchanged", [](const std::string&) {}, true},
      {"deleted", [](const std::string& host) { unlink(host.c_str()); }, false},
      {"replaced",  // same path, another inode
       [](const std::string& host) {
         std::ofstream(host + ".tmp") << "other";
         rename((host + ".tmp").c_str(), host.c_str());
       },
       false},
      {"moved", [](const std::string& host) { rename(host.c_str(), (host + ".elsewhere").c_str()); }, false},
      {"now a directory",
       [](const std::string& host) {
         unlink(host.c_str());
         mkdir(host.c_str(), 0700);
       },
       false},
  };
  SetArchiveRewriteForTesting(1, 0);
  for (const Case& c : cases) {
    WriteFile(std::string("d/") + c.name, "abc");
    ASSERT_TRUE(SetFileAttributes(OnDrive(c.name).c_str(), 0)) << c.name;
  }
  ASSERT_TRUE(FlushArchiveState());
  ASSERT_EQ(Stored().size(), std::size(cases));
  for (const Case& c : cases) c.change(Host(c.name));
  // Enough new records to make the file twice what the last rewrite left.
  std::set<std::string> expected;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "new" + std::to_string(i);
    WriteFile("d/" + name, "n");
    ASSERT_TRUE(SetFileAttributes(OnDrive(name).c_str(), 0));
    expected.insert(Host(name));
  }
  ASSERT_TRUE(FlushArchiveState());

  for (const Case& c : cases)
    if (c.kept) expected.insert(Host(c.name));
  std::set<std::string> paths;
  for (const StoredRecord& r : Stored()) {
    paths.insert(r.path);
    const struct stat st = Stat(r.path);
    EXPECT_EQ(r.inode, static_cast<uint64_t>(st.st_ino)) << r.path;
  }
  EXPECT_EQ(paths, expected);
  ResetArchiveStateCache();
  EXPECT_EQ(Archive("unchanged"), 0u);
  EXPECT_EQ(Archive("replaced"), A);
  EXPECT_EQ(Archive("moved.elsewhere"), A);
}

// A run's clearings wait until it keeps them and then reach the file
// after what was pending before the run and before what comes after it:
// whatever the order of clearings and settings, the last one made wins,
// in this process and for the next one, whether the file is appended to
// or written anew.
TEST_F(ArchiveStateTest, TheLastChangeOfAFileWinsWhereverItWaited) {
  enum Step { kClear, kSet, kHold, kKeep, kDrop, kFlush };
  struct Case {
    const char* label;
    std::vector<Step> steps;
    uint32_t archive;  // the bit at the end
  } cases[] = {
      {"cleared in a run that is kept", {kHold, kClear, kKeep}, 0},
      {"cleared in a run that fails", {kHold, kClear, kDrop}, A},
      {"cleared, then set in the run", {kHold, kClear, kSet, kKeep}, A},
      {"set in the run, then cleared", {kClear, kFlush, kHold, kSet, kClear, kKeep}, 0},
      {"set before the run, cleared in it", {kClear, kFlush, kSet, kHold, kClear, kKeep}, 0},
      {"cleared in the run, set after it", {kHold, kClear, kKeep, kSet}, A},
      {"cleared in the run, set after it, written between", {kHold, kClear, kKeep, kFlush, kSet}, A},
      {"recorded, set in a run that fails", {kClear, kFlush, kHold, kSet, kDrop}, A},
  };
  SetArchiveBatchForTesting(1000);
  for (bool rewrite : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (rewrite ? ", written anew" : ", appended"));
      ResetArchiveStateCache();
      unlink(StatePath().c_str());
      // Others in the file, so that an append has something to follow.
      for (int i = 0; i < 3; ++i) {
        WriteFile("d/other" + std::to_string(i), "o");
        ASSERT_TRUE(SetFileAttributes(OnDrive("other" + std::to_string(i)).c_str(), 0));
      }
      ASSERT_TRUE(FlushArchiveState());
      if (rewrite) {
        // A damaged record after them: the next write writes the file anew.
        std::ofstream(StatePath(), std::ios::binary | std::ios::app) << std::string(1, '\x07')
                                                                       << std::string(kArchiveRecordFixedSize, '\0');
        ResetArchiveStateCache();
      }
      WriteFile("d/f", "data");
      for (Step step : c.steps) {
        switch (step) {
          case kClear: ASSERT_TRUE(SetFileAttributes(OnDrive("f").c_str(), 0)); break;
          case kSet: ASSERT_TRUE(SetFileAttributes(OnDrive("f").c_str(), A)); break;
          case kHold: ArchiveStateHold(); break;
          case kKeep: ArchiveStateRelease(true); break;
          case kDrop: ArchiveStateRelease(false); break;
          case kFlush: ASSERT_TRUE(FlushArchiveState()); break;
        }
      }
      EXPECT_EQ(Archive("f"), c.archive) << "before the write";
      ASSERT_TRUE(FlushArchiveState());
      EXPECT_EQ(Archive("f"), c.archive) << "after it";
      ResetArchiveStateCache();
      EXPECT_EQ(Archive("f"), c.archive) << "in the next run";
      for (int i = 0; i < 3; ++i) EXPECT_EQ(Archive("other" + std::to_string(i)), 0u) << i;
      unlink(Host("f").c_str());
    }
  }
}

// Runs that each record a new tree and remove the one before (restores
// into new folders) leave a state file bounded by what still exists: as
// runs of their own, and within one long-lived process. The old trees are
// moved away rather than deleted, so that the file system cannot give
// their inode numbers to the next tree.
TEST_F(ArchiveStateTest, RecordsOfRemovedTreesDoNotAccumulate) {
  const int kFiles = 40, kRounds = 20;
  struct Case {
    const char* label;
    bool runOfItsOwn;  // each round starts as a new process would
    int64_t ownMilliseconds;
  } cases[] = {{"a run each", true, 60000}, {"one process", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ResetArchiveStateCache();
    unlink(StatePath().c_str());
    std::filesystem::remove_all(Root() + "/gone");
    MakeDir("gone");
    SetArchiveRewriteForTesting(50, c.ownMilliseconds);
    for (int round = 0; round < kRounds; ++round) {
      if (c.runOfItsOwn) ResetArchiveStateCache();
      const std::string dir = "t" + std::to_string(round);
      MakeDir("d/" + dir);
      for (int i = 0; i < kFiles; ++i) {
        WriteFile("d/" + dir + "/f" + std::to_string(i), std::to_string(round));
        ASSERT_TRUE(SetFileAttributes(OnDrive(dir + "\\f" + std::to_string(i)).c_str(), 0));
      }
      ASSERT_TRUE(FlushArchiveState());
      if (round > 0) {
        const std::string previous = "t" + std::to_string(round - 1);
        ASSERT_EQ(rename((Root() + "/d/" + previous).c_str(), (Root() + "/gone/" + previous).c_str()), 0);
      }
    }
    // A rewrite leaves the live records (two trees) and the batch it
    // wrote; the file grows to twice that, plus a batch, before the next.
    EXPECT_LE(Stored().size(), static_cast<size_t>(2 * (2 * kFiles + kFiles) + kFiles));
    ResetArchiveStateCache();
    for (int i = 0; i < kFiles; ++i)
      EXPECT_EQ(Archive("t" + std::to_string(kRounds - 1) + "\\f" + std::to_string(i)), 0u) << i;
    std::filesystem::remove_all(Root() + "/d/t" + std::to_string(kRounds - 1));
  }
}

// A symbolic link planted as the lock file is not followed: the state is
// not written (and says so), and the link's target is neither made nor
// touched.
TEST_F(ArchiveStateTest, TheLockFileIsNotFollowedThroughALink) {
  struct Case {
    const char* label;
    bool targetExists;
  } cases[] = {{"dangling link", false}, {"link to a file", true}};
  SetArchiveBatchForTesting(1);
  WriteFile("d/f", "abc");
  const std::string lock = Home() + "/archive.lock";
  const std::string target = Root() + "/target";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ResetArchiveStateCache();
    unlink(target.c_str());
    if (c.targetExists) WriteFile("target", "mine");
    unlink(lock.c_str());
    ASSERT_EQ(symlink(target.c_str(), lock.c_str()), 0);
    EXPECT_FALSE(SetFileAttributes(OnDrive("f").c_str(), 0));
    EXPECT_FALSE(FlushArchiveState());
    EXPECT_EQ(access(target.c_str(), F_OK) == 0, c.targetExists);
    if (c.targetExists) {
      EXPECT_EQ(ReadFile("target"), "mine");
    }
    ResetArchiveStateCache();
    EXPECT_EQ(Archive("f"), A);
    EXPECT_NE(access(StatePath().c_str(), F_OK), 0);
  }
}

// The rewrite's temporary file is a new file of the state's own: a link
// planted under its name is replaced, never written through.
TEST_F(ArchiveStateTest, TheRewritesTemporaryFileIsNotFollowedThroughALink) {
  SetArchiveRewriteForTesting(1, 0);
  WriteFile("d/f", "abc");
  WriteFile("target", "mine");
  const std::string temp = StatePath() + ".new" + std::to_string(getpid());
  ASSERT_EQ(symlink((Root() + "/target").c_str(), temp.c_str()), 0);
  ASSERT_TRUE(SetFileAttributes(OnDrive("f").c_str(), 0));
  ASSERT_TRUE(FlushArchiveState());
  for (int i = 0; i < 4; ++i) {
    const std::string name = "g" + std::to_string(i);
    WriteFile("d/" + name, "x");
    ASSERT_TRUE(SetFileAttributes(OnDrive(name).c_str(), 0));
  }
  ASSERT_TRUE(FlushArchiveState());
  EXPECT_EQ(ReadFile("target"), "mine");
  EXPECT_NE(access(temp.c_str(), F_OK), 0);
  ResetArchiveStateCache();
  EXPECT_EQ(Archive("f"), 0u);
  EXPECT_EQ(Archive("g3"), 0u);
}

}  // namespace
