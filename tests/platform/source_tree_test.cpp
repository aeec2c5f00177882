#include "platform/source_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "tests/platform/platform_fixture.h"

namespace {

namespace fs = std::filesystem;

class SourceTreeTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    SetDriveTable({Drive{'C', Root() + "/src", false, 0}});
    MakeDir("src/a/b");
    MakeDir("outside/b");
    WriteFile("src/a/b/f.txt", "inside");
    WriteFile("src/top.txt", "top");
    WriteFile("outside/b/f.txt", "outside");
    WriteFile("outside/f.txt", "outside");
  }
  std::string ReadAll(FileHandle f) {
    char buffer[64];
    const int32_t n = FileRead(f, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }
};

// What opening a file beneath the root gives once part of its way has
// been replaced: the file itself, or ELOOP for a link anywhere below the
// root, EXDEV for a name outside it.
TEST_F(SourceTreeTest, OpensThroughDirectoriesThatAreNoLinks) {
  struct Case {
    const char* label;
    const char* replaced;  // below src, replaced by a link to outside (null: nothing)
    const char* link;      // what the link points to, below the test's root
    const char* path;
    int error;             // 0: opens and reads "expected"
    const char* expected;
  } cases[] = {
      {"a file in the root", nullptr, nullptr, "C:\\top.txt", 0, "top"},
      {"a file two levels down", nullptr, nullptr, "C:\\a\\b\\f.txt", 0, "inside"},
      {"its directory is a link now", "a/b", "outside/b", "C:\\a\\b\\f.txt", ELOOP, nullptr},
      {"a directory above it is a link now", "a", "outside", "C:\\a\\b\\f.txt", ELOOP, nullptr},
      {"the file is a link now", "top.txt", "outside/f.txt", "C:\\top.txt", ELOOP, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string moved = Root() + "/moved";
    if (c.replaced != nullptr) {
      fs::rename(Root() + "/src/" + c.replaced, moved);
      fs::create_symlink(Root() + "/" + c.link, Root() + "/src/" + c.replaced);
    }
    auto tree = std::make_shared<const SourceTree>("C:\\");
    ASSERT_TRUE(tree->Ready());
    SourceCursor cursor(tree);
    const FileHandle f = cursor.OpenFile(c.path, 0);
    if (c.error == 0) {
      ASSERT_TRUE(IsOpenFile(f));
      EXPECT_EQ(ReadAll(f), c.expected);
      FileClose(f);
    } else {
      EXPECT_FALSE(IsOpenFile(f));
      EXPECT_EQ(LastError(), c.error);
    }
    if (c.replaced != nullptr) {
      fs::remove(Root() + "/src/" + c.replaced);
      fs::rename(moved, Root() + "/src/" + c.replaced);
    }
  }
}

// The cursor keeps the last directory open, and what it keeps was reached
// without a link: a link put in place of the directory afterwards is met
// only when the directory is opened again.
TEST_F(SourceTreeTest, ADirectoryKeptOpenIsTheOneListedAndAnotherIsOpenedAfresh) {
  auto tree = std::make_shared<const SourceTree>("C:\\");
  SourceCursor cursor(tree);
  FileHandle f = cursor.OpenFile("C:\\a\\b\\f.txt", 0);
  ASSERT_TRUE(IsOpenFile(f));
  FileClose(f);
  fs::rename(Root() + "/src/a", Root() + "/moved");
  fs::create_directory_symlink(Root() + "/outside", Root() + "/src/a");
  // The same directory: the descriptor kept still names the directory
  // that was listed, now at another name, never outside/.
  f = cursor.OpenFile("C:\\a\\b\\f.txt", 0);
  ASSERT_TRUE(IsOpenFile(f));
  EXPECT_EQ(ReadAll(f), "inside");
  FileClose(f);
  EXPECT_TRUE(IsOpenFile(f = cursor.OpenFile("C:\\top.txt", 0)));
  FileClose(f);
  f = cursor.OpenFile("C:\\a\\b\\f.txt", 0);
  EXPECT_FALSE(IsOpenFile(f));
  EXPECT_EQ(LastError(), ELOOP);
}

// One cursor opens path after path; a name in the directory of the path
// before is converted alone, and whatever the path, the file opened is
// the one a cursor of its own opens: parts that climb or stay, a
// Shift-JIS trail byte 0x5C in a directory's name and in a file's.
TEST_F(SourceTreeTest, ConsecutivePathsOpenWhatEachOpensAlone) {
  const std::string hyo = "\x95\x5C";  // a double-byte character whose trail byte is a backslash
  std::string hostHyo;
  ASSERT_TRUE(AnsiToHost(hyo, &hostHyo));
  MakeDir("src/" + hostHyo);
  WriteFile("src/" + hostHyo + "/g.txt", "g in hyo");
  WriteFile("src/" + hostHyo + "/h.txt", "h in hyo");
  WriteFile("src/" + hostHyo + "g.txt", "hyo-g at the top");
  WriteFile("src/" + hostHyo + "h.txt", "hyo-h at the top");
  WriteFile("src/a/b/g.txt", "g");
  std::vector<std::string> sequence = {"C:\\a\\b\\f.txt", "C:\\a\\b\\g.txt", "C:\\a\\b\\..\\..\\top.txt",
                                       "C:\\a\\b\\.\\f.txt", "C:\\a\\b\\g.txt", "C:\\top.txt"};
  for (const char* tail : {"\\g.txt", "\\h.txt", "g.txt", "h.txt", "\\g.txt"})
    sequence.push_back("C:\\" + hyo + tail);
  auto tree = std::make_shared<const SourceTree>("C:\\");
  SourceCursor cursor(tree);
  for (const std::string& path : sequence) {
    SCOPED_TRACE(path);
    SourceCursor alone(tree);
    const FileHandle expected = alone.OpenFile(path.c_str(), 0);
    ASSERT_TRUE(IsOpenFile(expected));
    const FileHandle f = cursor.OpenFile(path.c_str(), 0);
    ASSERT_TRUE(IsOpenFile(f));
    EXPECT_EQ(ReadAll(f), ReadAll(expected));
    EXPECT_EQ(std::string(FileHostPath(f)), std::string(FileHostPath(expected)));
    FileClose(f);
    FileClose(expected);
  }
}

// The source directory itself may be a link (the user named it); a path
// outside the root is refused.
TEST_F(SourceTreeTest, TheRootMayBeALinkAndNothingOutsideItOpens) {
  fs::create_directory_symlink(Root() + "/src/a", Root() + "/src/named");
  auto tree = std::make_shared<const SourceTree>("C:\\named");
  ASSERT_TRUE(tree->Ready());
  SourceCursor cursor(tree);
  FileHandle f = cursor.OpenFile("C:\\named\\b\\f.txt", 0);
  ASSERT_TRUE(IsOpenFile(f));
  EXPECT_EQ(ReadAll(f), "inside");
  FileClose(f);
  EXPECT_FALSE(IsOpenFile(cursor.OpenFile("C:\\top.txt", 0)));
  EXPECT_EQ(LastError(), EXDEV);
}

// The way taken where the kernel has no openat2.
TEST_F(SourceTreeTest, ComponentByComponentRefusesLinksAndEscapes) {
  struct Case {
    const char* label;
    const char* relative;
    int error;
  } cases[] = {
      {"plain directories", "a/b", 0},
      {"a link on the way", "l/b", ELOOP},
      {"a link at the end", "a/l2", ELOOP},
      {"a parent component", "a/../a", EXDEV},
      {"a missing directory", "a/none", ENOENT},
      {"a file", "top.txt", ENOTDIR},
  };
  fs::create_directory_symlink(Root() + "/outside", Root() + "/src/l");
  fs::create_directory_symlink(Root() + "/outside", Root() + "/src/a/l2");
  const int root = open((Root() + "/src").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(root, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    errno = 0;
    const int fd = OpenBeneathByComponents(root, c.relative);
    if (c.error == 0) {
      ASSERT_GE(fd, 0);
      struct stat st, expected;
      ASSERT_EQ(fstat(fd, &st), 0);
      ASSERT_EQ(stat((Root() + "/src/" + c.relative).c_str(), &expected), 0);
      EXPECT_EQ(st.st_ino, expected.st_ino);
      close(fd);
    } else {
      EXPECT_LT(fd, 0);
      EXPECT_EQ(errno, c.error);
    }
  }
  close(root);
}

}  // namespace
