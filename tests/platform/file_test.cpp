/*
 * Exercises a Win32-style file layer on top of host files, from opening rules and locks to
 * temporary names, time stamps and gathered writes. The fixture maps D: to the test's root
 * directory, so a test acts through a D: path or a handle and then checks the result from the host
 * side with ReadFile, stat or lstat. A handle carries the position, the lock and, with
 * FILE_FLAG_WRITE_BEHIND, bytes not yet in the file, so what the host sees can depend on a flush
 * or close coming first.
 */
#include "platform/file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "tests/platform/platform_fixture.h"

namespace {

class FileTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    SetDriveTable({Drive{'D', Root(), false, 0}});
  }
};

TEST_F(FileTest, Dispositions) {
  struct Case {
    const char* name;
    bool exists;
    uint32_t disposition;
    bool opens;
    const char* contentAfter;  // null: the file does not exist afterwards
  } cases[] = {
      {"D:\\n1", false, CREATE_NEW, true, ""},
      {"D:\\n2", true, CREATE_NEW, false, "old"},
      {"D:\\a1", false, CREATE_ALWAYS, true, ""},
      {"D:\\a2", true, CREATE_ALWAYS, true, ""},
      {"D:\\e1", false, OPEN_EXISTING, false, nullptr},
      {"D:\\e2", true, OPEN_EXISTING, true, "old"},
      {"D:\\o1", false, OPEN_ALWAYS, true, ""},
      {"D:\\o2", true, OPEN_ALWAYS, true, "old"},
      {"D:\\t1", false, TRUNCATE_EXISTING, false, nullptr},
      {"D:\\t2", true, TRUNCATE_EXISTING, true, ""},
  };
  for (const Case& c : cases) {
    // Drops the three characters of the drive prefix, so that D:\n1 is checked as n1 on the host.
    // No two cases share a name, so none inherits a file from another.
    std::string host = std::string(c.name).substr(3);
    if (c.exists) WriteFile(host, "old");
    FileHandle f = FileOpen(c.name, GENERIC_READ | GENERIC_WRITE, 0, c.disposition, 0);
    EXPECT_EQ(IsOpenFile(f), c.opens) << c.name;
    if (IsOpenFile(f)) { EXPECT_EQ(FileClose(f), 0); }
    struct stat st;
    bool present = stat((Root() + "/" + host).c_str(), &st) == 0;
    EXPECT_EQ(present, c.contentAfter != nullptr) << c.name;
    if (present) { EXPECT_EQ(ReadFile(host), c.contentAfter) << c.name; }
  }
}

TEST_F(FileTest, ReadWriteSeekTruncate) {
  FileHandle f = FileOpen("D:\\data", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
  ASSERT_TRUE(IsOpenFile(f));
  std::string big(3 * 1024 * 1024 + 7, '\0');
  // 131 is odd, so the byte values repeat after 256 steps and not before: 7, 138, 13 and so on. A
  // block read back from the wrong offset would show unless it is off by a multiple of 256.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + 7);
  EXPECT_EQ(FileWrite(f, big.data(), big.size()), static_cast<int32_t>(big.size()));
  EXPECT_EQ(FileSize(f), static_cast<int64_t>(big.size()));
  EXPECT_EQ(FileSeek(f, 0, FILE_BEGIN), 0);
  std::string back(big.size() + 100, '\0');
  EXPECT_EQ(FileRead(f, back.data(), back.size()), static_cast<int32_t>(big.size()));
  back.resize(big.size());
  EXPECT_EQ(back, big);
  EXPECT_EQ(FileReadByte(f), -1);
  EXPECT_EQ(FileSeek(f, -1, FILE_END), static_cast<int64_t>(big.size() - 1));
  // Bytes come back as 0 to 255 so that -1 is free to mean the end. Without the cast, a byte above
  // 127 would compare as negative where char is signed.
  EXPECT_EQ(FileReadByte(f), static_cast<unsigned char>(big.back()));
  EXPECT_EQ(FileSeek(f, 10, FILE_BEGIN), 10);
  EXPECT_EQ(FileSeek(f, 5, FILE_CURRENT), 15);
  EXPECT_EQ(FileTell(f), 15);
  EXPECT_EQ(FileSeek(f, -100, FILE_BEGIN), -1);
  // The refused seek must have left the position at 15, because the cut is made at the current
  // position.
  EXPECT_TRUE(FileTruncateHere(f));
  EXPECT_EQ(FileSize(f), 15);
  EXPECT_EQ(FileFlush(f), 0);
  EXPECT_EQ(FileClose(f), 0);
  EXPECT_EQ(FileSizeByName("D:\\data"), 15);
  EXPECT_EQ(ReadFile("data"), big.substr(0, 15));
  EXPECT_TRUE(FileDelete("D:\\data"));
  EXPECT_FALSE(FileExists("D:\\data"));
  EXPECT_FALSE(FileDelete("D:\\data"));
  EXPECT_EQ(LastError(), ENOENT);
}

TEST_F(FileTest, NoSharingExcludesASecondOpener) {
  WriteFile("vol.001", "keep me");
  FileHandle first = FileOpen("D:\\vol.001", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, 0);
  ASSERT_TRUE(IsOpenFile(first));
  // A refused opener must not truncate the file it could not have.
  EXPECT_FALSE(IsOpenFile(FileOpen("D:\\vol.001", GENERIC_WRITE, 0, CREATE_ALWAYS, 0)));
  EXPECT_FALSE(IsOpenFile(FileOpen("D:\\vol.001", GENERIC_READ, 0, OPEN_EXISTING, 0)));
  EXPECT_EQ(ReadFile("vol.001"), "keep me");
  // The lock holds against another process as well.
  pid_t child = fork();
  // _exit ends the child without running exit handlers or the fixture's clean-up, which belong to
  // the parent. Status 0 means the open was refused.
  if (child == 0) _exit(IsOpenFile(FileOpen("D:\\vol.001", GENERIC_READ, 0, OPEN_EXISTING, 0)) ? 1 : 0);
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(FileClose(first), 0);
  FileHandle again = FileOpen("D:\\vol.001", GENERIC_READ, 0, OPEN_EXISTING, 0);
  EXPECT_TRUE(IsOpenFile(again));
  FileClose(again);
}

TEST_F(FileTest, CreateAlwaysReplacesALinkInsteadOfWritingThroughIt) {
  WriteFile("secret", "untouched");
  MakeDir("elsewhere");
  // To a file, to nothing, to a directory, to itself.
  const char* targets[] = {"secret", "missing", "elsewhere", "restored"};
  for (const char* target : targets) {
    SCOPED_TRACE(target);
    // Clears the regular file left by the previous round, since symlink fails on a name that is
    // taken. In the first round there is nothing to remove.
    unlink((Root() + "/restored").c_str());
    ASSERT_EQ(symlink((Root() + "/" + target).c_str(), (Root() + "/restored").c_str()), 0);
    FileHandle f = FileOpen("D:\\restored", GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
    ASSERT_TRUE(IsOpenFile(f));
    EXPECT_EQ(FileWrite(f, "new", 3), 3);
    EXPECT_EQ(FileClose(f), 0);
    EXPECT_EQ(ReadFile("secret"), "untouched");
    struct stat st;
    EXPECT_NE(lstat((Root() + "/missing").c_str(), &st), 0);
    // lstat looks at the name itself; stat would follow a link that had survived and hide it.
    ASSERT_EQ(lstat((Root() + "/restored").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile("restored"), "new");
  }
  // Other opens still refuse to follow nothing and never replace a link.
  ASSERT_EQ(symlink((Root() + "/secret").c_str(), (Root() + "/kept").c_str()), 0);
  FileHandle g = FileOpen("D:\\kept", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
  ASSERT_TRUE(IsOpenFile(g));
  char text[16];
  EXPECT_EQ(FileRead(g, text, sizeof text), 9);
  EXPECT_EQ(FileClose(g), 0);
  struct stat st;
  ASSERT_EQ(lstat((Root() + "/kept").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(FileTest, AppendOnlyWritesAtTheEnd) {
  WriteFile("log", "one\n");
  FileHandle f = FileOpen("D:\\log", GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS, FILE_FLAG_APPEND_ONLY);
  ASSERT_TRUE(IsOpenFile(f));
  FileSeek(f, 0, FILE_BEGIN);
  EXPECT_EQ(FileWrite(f, "two\n", 4), 4);
  FileClose(f);
  EXPECT_EQ(ReadFile("log"), "one\ntwo\n");
}

TEST_F(FileTest, DirectoriesAndSpecialFilesAreNotOpenedAsFiles) {
  MakeDir("dir");
  ASSERT_EQ(mkfifo((Root() + "/fifo").c_str(), 0600), 0);
  EXPECT_FALSE(IsOpenFile(FileOpen("D:\\dir", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0)));
  EXPECT_FALSE(IsOpenFile(FileOpen("D:\\fifo", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0)));  // never blocks
  FileHandle d = FileOpen("D:\\dir", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  EXPECT_TRUE(IsOpenFile(d));
  FileClose(d);
  EXPECT_TRUE(IsDirectory("D:\\dir"));
  EXPECT_FALSE(IsDirectory("D:\\fifo"));
  EXPECT_TRUE(CreateDirectoryPath("D:\\dir\\sub"));
  EXPECT_FALSE(CreateDirectoryPath("D:\\dir\\sub"));
  EXPECT_FALSE(CreateDirectoryPath("D:\\none\\sub"));
}

TEST_F(FileTest, HandleZeroIsNoFile) {
  EXPECT_FALSE(IsOpenFile(0));
  EXPECT_EQ(FileRead(0, nullptr, 0), -1);
  // FileClose answers with an error number, 0 for success, unlike the read's -1.
  EXPECT_EQ(FileClose(kInvalidFile), EBADF);
}

TEST_F(FileTest, TemporaryFilesAreNewPrivateAndDistinct) {
  // Points the temporary directory into the test's root, where it has a D: form to be returned in.
  setenv("TMPDIR", Root().c_str(), 1);
  char dir[kMaxPath];
  ASSERT_GT(GetTempPath(sizeof dir, dir), 0u);
  EXPECT_STREQ(dir, "D:\\");
  char a[kMaxPath], b[kMaxPath];
  // With 0 as the number, the call picks a name and creates the file, so the second call has to
  // come up with another.
  ASSERT_NE(GetTempFileName(dir, "TLBX", 0, a), 0u);
  ASSERT_NE(GetTempFileName(dir, "TLBX", 0, b), 0u);
  unsetenv("TMPDIR");
  EXPECT_STRNE(a, b);
  EXPECT_EQ(std::string(a).substr(0, 7), "D:\\TLBX");
  EXPECT_EQ(std::string(a).substr(std::string(a).size() - 4), ".TMP");
  std::string host;
  ASSERT_TRUE(ToHostPath(a, &host));
  struct stat st;
  ASSERT_EQ(lstat(host.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);
}

TEST_F(FileTest, TimesThroughTheDescriptor) {
  FileHandle f = FileOpen("D:\\t", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
  ASSERT_TRUE(IsOpenFile(f));
  // The nanoseconds are a multiple of 100, the unit of a Win32 file time, so the value survives
  // the round trip exactly.
  const FileTime written = FileTimeFromUnix(1000000000, 123456700);  // 2001-09-09
  const FileTime accessed = FileTimeFromUnix(1100000000, 0);
  const FileTime creation = FileTimeFromUnix(900000000, 0);
  EXPECT_TRUE(FileSetTimes(f, &creation, &accessed, &written));
  FileTime c = 0, a = 0, w = 0;
  EXPECT_TRUE(FileGetTimes(f, &c, &a, &w));
  EXPECT_EQ(w, written);
  EXPECT_EQ(a, accessed);
  // The creation time is checked for being present and no more, as POSIX has no call to set one.
  EXPECT_NE(c, 0u);
  FileClose(f);
}

}  // namespace

namespace {

std::string Pattern(size_t n, int seed) {
  std::string s(n, '\0');
  // The seed shifts the pattern: Pattern(4, 0) gives 0, 131, 6, 137. The ordering test passes the
  // offset as seed, so that pieces that swap places are noticed.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 131 + seed);
  return s;
}

// Runs body in a child whose files may grow to limit bytes at most; the
// child's exit status is body's result (0 when every check held).
int WithFileSizeLimit(rlim_t limit, int (*body)()) {
  pid_t child = fork();
  if (child == 0) {
    // The default action of SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG,
    // which is what the bodies look for.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit r = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    _exit(body());
  }
  int status = -1;
  waitpid(child, &status, 0);
  // 100 marks a child that did not exit by itself and lies outside the bodies' own codes, 0 to 5.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

}  // namespace

// Gathered writes end up exactly as direct ones, whatever their sizes, and
// every call that looks at the file sees them.
TEST_F(FileTest, WriteBehindKeepsTheBytesAndTheirOrder) {
  const size_t cap = 256 * 1024;
  // The sizes sit around 256 KiB: 262141 + 3 lands exactly on it and the next byte goes past,
  // while other cases jump over it in one piece.
  const std::vector<std::vector<size_t>> cases = {
      {4, 41, 44, 10000, 2, 4},
      {cap - 3, 3, 1, cap},
      {cap + 1, 7, 65536, 65536, 65536, 65536, 65536},
      {1, 3 * cap + 5, 2},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    FileHandle f = FileOpen("D:\\wb", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_FLAG_WRITE_BEHIND);
    ASSERT_TRUE(IsOpenFile(f));
    std::string expected;
    for (size_t n : cases[k]) {
      const std::string piece = Pattern(n, static_cast<int>(expected.size()));
      ASSERT_EQ(FileWrite(f, piece.data(), static_cast<uint32_t>(n)), static_cast<int32_t>(n));
      expected += piece;
      // The position counts gathered bytes as if they were already in the file.
      ASSERT_EQ(FileTell(f), static_cast<int64_t>(expected.size()));
    }
    EXPECT_EQ(FileSize(f), static_cast<int64_t>(expected.size()));
    // Back to the start, read a little, then write over it.
    EXPECT_EQ(FileSeek(f, 0, FILE_BEGIN), 0);
    char head[3];
    EXPECT_EQ(FileRead(f, head, 3), 3);
    EXPECT_EQ(std::string(head, 3), expected.substr(0, 3));
    EXPECT_EQ(FileWrite(f, "XY", 2), 2);
    expected.replace(3, 2, "XY");
    // Three bytes read and two written put the position at 5, with no seek between reading and
    // writing.
    EXPECT_EQ(FileReadByte(f), static_cast<unsigned char>(expected[5]));
    EXPECT_EQ(FileSeek(f, 0, FILE_END), static_cast<int64_t>(expected.size()));
    EXPECT_EQ(FileWrite(f, "end", 3), 3);
    expected += "end";
    EXPECT_EQ(FileFlush(f), 0);
    EXPECT_EQ(ReadFile("wb"), expected);
    EXPECT_EQ(FileWrite(f, "cut", 3), 3);
    // Three bytes were added and one step taken back, so the position is the old size plus 2.
    // Cutting there keeps the first two letters.
    EXPECT_EQ(FileSeek(f, -1, FILE_CURRENT), static_cast<int64_t>(expected.size()) + 2);
    EXPECT_TRUE(FileTruncateHere(f));
    expected += "cu";
    EXPECT_EQ(FileClose(f), 0);
    EXPECT_EQ(ReadFile("wb"), expected);
  }
}

// A file that cannot take the gathered bytes: the call that sends them
// fails, and so do the flush and the close after it.
TEST_F(FileTest, WriteBehindReportsAFailedWrite) {
  struct Case {
    int (*body)();
  } cases[] = {
      // Sent by the flush.
      {[]() {
        FileHandle f = FileOpen("D:\\limited", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_FLAG_WRITE_BEHIND);
        if (!IsOpenFile(f)) return 1;
        const std::string piece = Pattern(300, 1);
        // The 3000 bytes exceed the limit of 2000, yet the writes report success because they are
        // gathered.
        for (int i = 0; i < 10; ++i)
          if (FileWrite(f, piece.data(), 300) != 300) return 2;
        if (FileFlush(f) != EFBIG) return 3;
        // The failure sticks to the handle: after it even one byte is refused.
        if (FileWrite(f, "x", 1) != -1) return 4;
        return FileClose(f) == EFBIG ? 0 : 5;
      }},
      // Sent by a write: that write fails.
      {[]() {
        FileHandle f = FileOpen("D:\\limited", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_FLAG_WRITE_BEHIND);
        if (!IsOpenFile(f)) return 1;
        const std::string piece = Pattern(300 * 1024, 2);
        for (int i = 0; i < 3; ++i)
          if (FileWrite(f, piece.data(), 1000) != 1000) return 2;
        // The 3000 gathered bytes have to go first and do not fit, so nothing of this write is
        // stored and it returns -1.
        if (FileWrite(f, piece.data(), static_cast<uint32_t>(piece.size())) != -1) return 3;
        if (LastError() != EFBIG) return 4;
        return FileClose(f) == EFBIG ? 0 : 5;
      }},
      // A write larger than the buffer, cut short by the limit.
      {[]() {
        FileHandle f = FileOpen("D:\\limited", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_FLAG_WRITE_BEHIND);
        if (!IsOpenFile(f)) return 1;
        const std::string piece = Pattern(600 * 1024, 3);
        if (FileWrite(f, piece.data(), 10) != 10) return 2;
        // Here the 10 gathered bytes fit, so the write gets 1990 of its own in and returns that
        // short count; the error itself surfaces at the close.
        if (FileWrite(f, piece.data(), static_cast<uint32_t>(piece.size())) != 2000 - 10) return 3;
        return FileClose(f) == EFBIG ? 0 : 5;
      }},
  };
  for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
    SCOPED_TRACE(k);
    unlink((Root() + "/limited").c_str());
    EXPECT_EQ(WithFileSizeLimit(2000, cases[k].body), 0);
  }
}

// Without the flag every write goes to the file at once.
TEST_F(FileTest, WithoutWriteBehindWritesAreDirect) {
  FileHandle f = FileOpen("D:\\direct", GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
  ASSERT_TRUE(IsOpenFile(f));
  EXPECT_EQ(FileWrite(f, "abc", 3), 3);
  EXPECT_EQ(ReadFile("direct"), "abc");
  FileHandle g = FileOpen("D:\\behind", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_FLAG_WRITE_BEHIND);
  ASSERT_TRUE(IsOpenFile(g));
  EXPECT_EQ(FileWrite(g, "abc", 3), 3);
  // Empty while the handle is open, for the bytes are still gathered. The direct file is open too,
  // so its abc did not wait for a close.
  EXPECT_EQ(ReadFile("behind"), "");
  EXPECT_EQ(FileClose(g), 0);
  EXPECT_EQ(ReadFile("behind"), "abc");
  EXPECT_EQ(FileClose(f), 0);
}
