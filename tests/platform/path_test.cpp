/*
 * Tests how Windows-style names are made full and mapped to host paths and back, against a drive
 * table that each test sets up over folders below its own root. Names go through GetFullPathName,
 * which resolves them against the current directory kept for each drive, and ToHostPath and
 * FromHostPath then translate by drive root and code page. The drive table, code page and current
 * directories outlive a single call, so the order of the setup lines decides the results. Two
 * tests feed generated names from fixed seeds, which makes a failing round repeatable.
 */
#include "platform/file.h"
#include "platform/path.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/code_page.h"
#include "platform/drives.h"
#include "tests/platform/platform_fixture.h"

namespace {

class PathTest : public PlatformFixture {};

// Turns both failure forms, 0 and a needed size that does not fit, into "<fail>", so a test can
// compare plain strings without looking at a stale buffer.
std::string Full(const char* name) {
  char out[kMaxPath];
  uint32_t n = GetFullPathName(name, sizeof out, out, nullptr);
  if (n == 0 || n >= sizeof out) return "<fail>";
  return out;
}

TEST_F(PathTest, FullPathCases) {
  SetDriveTable({Drive{'A', Root() + "/a", false, 0}, Drive{'C', Root() + "/c", false, 0}});
  MakeDir("a/sub");
  MakeDir("c/work/deep");
  // The order matters: C: is entered last and becomes the current drive, so "deep\f" resolves
  // below C:\work, while A: still remembers \sub for names such as "A:".
  ASSERT_TRUE(SetCurrentDirectory("A:\\sub"));
  ASSERT_TRUE(SetCurrentDirectory("C:\\work"));
  // Parts that climb stop at the root: "C:\..\..\x" gives C:\x, and "A:..\y" starts in A:\sub and
  // gives A:\y. For a UNC name the server and share stay in front. Trailing separators, dots and
  // spaces are kept.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"A:", "A:\\sub"},
      {"a:x.txt", "A:\\sub\\x.txt"},
      {"A:..\\y", "A:\\y"},
      {"A:\\", "A:\\"},
      {"C:", "C:\\work"},
      {"deep\\f", "C:\\work\\deep\\f"},
      {"\\top", "C:\\top"},
      {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
      {"C:\\..\\..\\x", "C:\\x"},
      {"C:/a/b", "C:\\a\\b"},
      {"C:\\dir\\", "C:\\dir\\"},
      {"C:\\name. ", "C:\\name. "},
      {"..", "C:\\"},
      {"B:", "B:\\"},
      {"\\\\server\\share\\dir\\..\\x", "\\\\server\\share\\x"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server", "\\\\server"},
      {"//server/share/", "\\\\server\\share\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(Full(c.in), c.out) << c.in;
}

TEST_F(PathTest, RootOfAnUnsetDriveIsItsBackslashRoot) {
  SetDriveTable({Drive{'A', Root(), true, 0}});
  EXPECT_EQ(Full("A:"), "A:\\");
}

TEST_F(PathTest, SizeTooSmallReportsNeededSize) {
  char out[4];
  // When the buffer is too small the result counts the terminator: "Z:\abcdef" has 9 characters,
  // so 10. On success it does not, hence 15 for "Z:\dir\file.txt" below.
  EXPECT_EQ(GetFullPathName("Z:\\abcdef", sizeof out, out, nullptr), 10u);
  char big[kMaxPath];
  char* part = nullptr;
  EXPECT_EQ(GetFullPathName("Z:\\dir\\file.txt", sizeof big, big, &part), 15u);
  ASSERT_NE(part, nullptr);
  EXPECT_STREQ(part, "file.txt");
}

TEST_F(PathTest, DriveTableMapsBothWays) {
  // D: lies inside C:, so a host path below both must take the deeper root. The match is by whole
  // components: "database" begins with "data" but belongs to C:.
  SetDriveTable({Drive{'C', Root() + "/home", false, 0}, Drive{'D', Root() + "/home/me/data", false, 0}});
  MakeDir("home/me/data/x");
  struct Case {
    std::string host;
    const char* windows;
  } cases[] = {
      {Root() + "/home", "C:\\"},
      {Root() + "/home/me", "C:\\me"},
      {Root() + "/home/me/data", "D:\\"},
      {Root() + "/home/me/data/x/F.TXT", "D:\\x\\F.TXT"},
      {Root() + "/home/me/database", "C:\\me\\database"},
      {"/etc/passwd", "Z:\\etc\\passwd"},
  };
  for (const Case& c : cases) {
    char out[kMaxPath];
    ASSERT_TRUE(FromHostPath(c.host, out, sizeof out)) << c.host;
    EXPECT_STREQ(out, c.windows) << c.host;
    std::string back;
    ASSERT_TRUE(ToHostPath(c.windows, &back));
    EXPECT_EQ(back, c.host == Root() + "/home" ? Root() + "/home" : c.host);
  }
  std::string host;
  // No drive Q: is in the table, so the name has no host path.
  EXPECT_FALSE(ToHostPath("Q:\\x", &host));
}

TEST_F(PathTest, Cp932TrailBackslashIsNotASeparator) {
  SetCodePage(932);
  // "表" is 0x95 0x5C: its trail byte is a backslash.
  const std::string hyo = "\x95\x5C";
  std::string name = "Z:\\d" + hyo + "\\f" + hyo;
  // The name's last byte is 0x5C too, but as the second half of a character. A search by single
  // bytes would stop there and leave an empty file part.
  const char* last = FindLastChar(name.c_str(), '\\');
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(std::string(last + 1), "f" + hyo);
  char out[kMaxPath];
  char* part = nullptr;
  ASSERT_EQ(GetFullPathName(name.c_str(), sizeof out, out, &part), name.size());
  EXPECT_EQ(std::string(out), name);
  EXPECT_EQ(std::string(part), "f" + hyo);
  std::string host;
  ASSERT_TRUE(ToHostPath(name.c_str(), &host));
  EXPECT_EQ(host, "/d表/f表");
  ASSERT_TRUE(FromHostPath("/d表/f表", out, sizeof out));
  EXPECT_EQ(std::string(out), name);
}

TEST_F(PathTest, UnrepresentableHostNamesAreRefused) {
  SetCodePage(932);
  char out[kMaxPath];
  EXPECT_FALSE(FromHostPath("/back\\slash", out, sizeof out));
  EXPECT_FALSE(FromHostPath("/yen\xC2\xA5", out, sizeof out));  // U+00A5 would come back as a backslash
  EXPECT_FALSE(FromHostPath("/bad\xFF", out, sizeof out));
  EXPECT_FALSE(FromHostPath("/\xF0\x9F\x98\x80", out, sizeof out));  // no CP932 form
  EXPECT_TRUE(FromHostPath("/日本語", out, sizeof out));
  // The same four-byte character is accepted once the code page is UTF-8, which can hold it; a
  // byte that is not valid UTF-8 is still refused.
  SetCodePage(65001);
  EXPECT_TRUE(FromHostPath("/\xF0\x9F\x98\x80", out, sizeof out));
  EXPECT_FALSE(FromHostPath("/bad\xFF", out, sizeof out));
  SetCodePage(932);
}

TEST_F(PathTest, CurrentDirectoryPerDrive) {
  SetDriveTable({Drive{'A', Root() + "/a", false, 0}, Drive{'B', Root() + "/b", false, 0}});
  MakeDir("a/one");
  MakeDir("b/two");
  ASSERT_TRUE(SetCurrentDirectory("A:\\one"));
  ASSERT_TRUE(SetCurrentDirectory("B:\\two"));
  // The failed change must leave B:\two in force, as the checks below confirm.
  EXPECT_FALSE(SetCurrentDirectory("B:\\missing"));
  char out[kMaxPath];
  ASSERT_GT(GetCurrentDirectory(sizeof out, out), 0u);
  EXPECT_STREQ(out, "B:\\two");
  EXPECT_EQ(Full("A:f"), "A:\\one\\f");
  EXPECT_EQ(Full("f"), "B:\\two\\f");
}

// Runs SetCurrentDirectory(name) in a child without the capabilities that
// pass over permission bits (as root has them); its exit status: 1 when the
// call succeeded, 0 when it failed and left the current directory as it
// was, 2 when it failed and moved it.
int EntersWithoutOverride(const char* name) {
  // Dropping capabilities affects the child alone, so the test process keeps its own for the cases
  // that follow.
  pid_t child = fork();
  if (child == 0) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    // Reading the sets first keeps the permitted and inheritable ones as they are; just the
    // effective ones are cleared. Version 3 splits each set over two 32-bit structures, so both
    // need clearing.
    if (syscall(SYS_capget, &header, data) != 0) _exit(100);
    data[0].effective = 0;
    data[1].effective = 0;
    if (syscall(SYS_capset, &header, data) != 0) _exit(101);
    char before[kMaxPath], after[kMaxPath];
    if (GetCurrentDirectory(sizeof before, before) == 0) _exit(102);
    if (SetCurrentDirectory(name)) _exit(1);
    if (GetCurrentDirectory(sizeof after, after) == 0) _exit(102);
    _exit(std::strcmp(before, after) == 0 ? 0 : 2);
  }
  // If the wait fails, -1 stays in place and does not read as a normal exit. Like the setup codes
  // 100 to 102, the -1 returned then matches no expected result.
  int status = -1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PathTest, ADirectoryWithoutSearchPermissionIsNotEntered) {
  SetDriveTable({Drive{'C', Root() + "/c", false, 0}});
  MakeDir("c/open");
  MakeDir("c/listable");
  MakeDir("c/closed");
  ASSERT_EQ(chmod((Root() + "/c/listable").c_str(), 0600), 0);  // read, no search
  ASSERT_EQ(chmod((Root() + "/c/closed").c_str(), 0), 0);
  // The child inherits this as its current directory, which gives a refused change something to
  // leave untouched.
  ASSERT_TRUE(SetCurrentDirectory("C:\\open"));
  struct Case {
    const char* name;
    int entered;
  } cases[] = {{"C:\\open", 1}, {"C:\\listable", 0}, {"C:\\closed", 0}, {"C:\\", 1}};
  for (const Case& c : cases) EXPECT_EQ(EntersWithoutOverride(c.name), c.entered) << c.name;
  // The checks above do not end the test on a mismatch, so the modes are given back even then and
  // both directories can be walked again.
  chmod((Root() + "/c/listable").c_str(), 0755);
  chmod((Root() + "/c/closed").c_str(), 0755);
}

TEST_F(PathTest, AnyBytesGiveABoundedDrivePath) {
  std::mt19937 random(7);
  const char alphabet[] = "\\/.:Ca\x81\x95\x5C\xE0 *?";
  for (int round = 0; round < 3000; ++round) {
    std::string name(1 + random() % 40, 'x');
    // Random bytes run from 1 to 255, never zero, so the name keeps its full length as a C string;
    // the - 1 keeps the alphabet's terminator out as well.
    for (char& c : name) c = (random() % 3 == 0) ? static_cast<char>(1 + random() % 255) : alphabet[random() % (sizeof alphabet - 1)];
    char out[64];
    // The fill has no zero byte, so strlen agrees with n only if the call ended its result at that
    // point.
    memset(out, 0x7F, sizeof out);
    uint32_t n = GetFullPathName(name.c_str(), sizeof out, out, nullptr);
    if (n == 0 || n >= sizeof out) continue;
    ASSERT_EQ(strlen(out), n) << name;
    bool drive = n >= 3 && out[1] == ':' && out[2] == '\\';
    bool unc = n >= 2 && out[0] == '\\' && out[1] == '\\';
    EXPECT_TRUE(drive || unc) << name;
    if (drive) { EXPECT_EQ(std::string(out).find("\\..\\"), std::string::npos) << name; }
  }
}

// A name that is already full comes back as it is; the same name with a
// "." part added, which must be resolved, gives the same answer.
TEST_F(PathTest, FullNamesAreTheirOwnFullPath) {
  SetCodePage(932);
  std::mt19937 random(11);
  const char* pieces[] = {"a", "B", "\\", "\\", ".", "..", "/", "\x95\x5C", "\x81\x40", " ", "x.y"};
  for (int round = 0; round < 5000; ++round) {
    std::string name = round % 2 ? "C:\\" : "c:\\";
    for (int k = random() % 12; k > 0; --k) name += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    // The closing "z" makes the last part an ordinary name, never "." or ".." or a separator, so
    // what is added below stands as a part of its own.
    name += "z";
    const std::string full = Full(name.c_str());
    ASSERT_NE(full, "<fail>") << name;
    EXPECT_EQ(Full((name + "\\.").c_str()), full) << name;
    EXPECT_EQ(Full((name + "\\.\\").c_str()), full + "\\") << name;
    // Wrapping the part after the drive in backslashes lets one search find "." or ".." at its
    // start as well as in the middle. The search is by bytes, so a trail byte 0x5C before a
    // separator also counts as a double backslash; such a name merely skips the check.
    const bool plain = name.find('/') == std::string::npos && name.find("\\\\") == std::string::npos &&
                       ("\\" + name.substr(3) + "\\").find("\\.\\") == std::string::npos &&
                       ("\\" + name.substr(3) + "\\").find("\\..\\") == std::string::npos;
    // Even rounds begin with "c:\", so this also holds that a full name keeps the case of its
    // drive letter.
    if (plain) { EXPECT_EQ(full, name); }
  }
}

TEST_F(PathTest, NameKindsAreReadWithoutFollowingLinks) {
  WriteFile("plain", "x");
  WriteFile("shared", "y");
  SetDriveTable({Drive{'R', Root(), false, 0}});
  // The second hard link is what makes "shared" a shared file; the symbolic link to "plain" adds
  // no link count, so that one stays kOther.
  ASSERT_EQ(link((Root() + "/shared").c_str(), (Root() + "/second").c_str()), 0);
  ASSERT_EQ(symlink((Root() + "/plain").c_str(), (Root() + "/link").c_str()), 0);
  ASSERT_EQ(symlink((Root() + "/nowhere").c_str(), (Root() + "/dangling").c_str()), 0);
  EXPECT_EQ(NameKindOf("R:\\plain"), NameKind::kOther);
  EXPECT_EQ(NameKindOf("R:\\shared"), NameKind::kSharedFile);
  EXPECT_EQ(NameKindOf("R:\\link"), NameKind::kSymbolicLink);
  EXPECT_EQ(NameKindOf("R:\\dangling"), NameKind::kSymbolicLink);
  EXPECT_EQ(NameKindOf("R:\\missing"), NameKind::kNothing);
}

}  // namespace
