/*
 * Checks the table that maps drive letters to host directories, from the INI lines it is read from
 * to the answers drawn from it. The table is state shared by the whole process:
 * LoadDriveTableFromIni or SetDriveTable replaces it, and the queries on type, readiness, free
 * space, ejecting and path translation then look a letter up in it without being handed it. A test
 * therefore installs its own table before it asks anything.
 */
#include "platform/drives.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/host_path.h"
#include "tests/platform/platform_fixture.h"

namespace {

class DrivesTest : public PlatformFixture {};

TEST_F(DrivesTest, TableFromTheIniFile) {
  MakeDir("a,b");
  // The mix of lines pins what the parser accepts: a lower-case section name or letter, blanks
  // around the parts, options after a comma. C under [Generic] does not count, and a relative
  // path, a two-letter key and a digit are left out.
  WriteFile("home/TLBX32.INI",
            "[Generic]\r\nC=/ignored\r\n"
            "[drives]\r\n"
            "c = " + Root() + "/c\r\n"
            "A=" + Root() + "/stick , removable\r\n"
            "B=" + Root() + "/floppy,size=1457664,removable\r\n"
            "E=" + Root() + "/a,b\r\n"
            "F=relative/path\r\n"
            "GG=/x\r\n"
            "1=/x\r\n"
            "Z=" + Root() + "\r\n"
            "garbage line\r\n");
  LoadDriveTableFromIni(Home() + "/TLBX32.INI");
  const std::vector<Drive>& table = DriveTable();
  std::string letters;
  for (const Drive& d : table) letters += d.letter;
  // The letters come back sorted although the file names c before A.
  EXPECT_EQ(letters, "ABCEZ");
  ASSERT_NE(FindDrive('a'), nullptr);
  EXPECT_EQ(FindDrive('A')->hostDir, Root() + "/stick");
  EXPECT_TRUE(FindDrive('A')->removable);
  EXPECT_EQ(FindDrive('A')->sizeLimit, 0u);
  EXPECT_EQ(FindDrive('B')->sizeLimit, 1457664u);
  EXPECT_TRUE(FindDrive('B')->removable);
  EXPECT_FALSE(FindDrive('C')->removable);
  EXPECT_EQ(FindDrive('E')->hostDir, Root() + "/a,b");
  EXPECT_EQ(FindDrive('Z')->hostDir, Root());
  // Bit 0 stands for A and bit 25 for Z, so A, B, C, E and Z give 0x02000017.
  EXPECT_EQ(GetLogicalDrives(), (1u << 0) | (1u << 1) | (1u << 2) | (1u << 4) | (1u << 25));
}

// A line with a misspelt option is left out whole and named, so a size
// cap never turns into no cap and a folder path never swallows options.
TEST_F(DrivesTest, LinesWithMisspeltOptionsAreRefusedWhole) {
  MakeDir("vol");
  MakeDir("a,b");
  struct Case {
    std::string value;
    bool taken;
  };
  // A comma alone does not decide: the directory a,b exists and is read as a path, while
  // vol,removabel is neither a directory made here nor a known option.
  const std::vector<Case> cases = {
      {Root() + "/vol,size=10MB", false},
      {Root() + "/vol,removabel", false},
      {Root() + "/vol,removable,size=1k", false},
      {Root() + "/vol,size=", false},
      {Root() + "/vol, Removable , size=512", true},
      {Root() + "/a,b", true},
      {Root() + "/a,b,removable", true},
      {"relative/path", false},
  };
  for (const Case& c : cases) {
    WriteFile("home/TLBX32.INI", "[Drives]\r\nD=" + c.value + "\r\n");
    LoadDriveTableFromIni(Home() + "/TLBX32.INI");
    EXPECT_EQ(FindDrive('D') != nullptr, c.taken) << c.value;
    if (c.taken) {
      EXPECT_TRUE(RefusedDriveLines().empty()) << c.value;
    } else {
      // Four refusals in a row still leave one entry, so a load starts the list afresh instead of
      // adding to it.
      ASSERT_EQ(RefusedDriveLines().size(), 1u) << c.value;
      EXPECT_EQ(RefusedDriveLines()[0], "D=" + c.value);
    }
  }
  WriteFile("home/TLBX32.INI", "[Drives]\r\nDD=/x\r\n");
  LoadDriveTableFromIni(Home() + "/TLBX32.INI");
  ASSERT_EQ(RefusedDriveLines().size(), 1u);
  EXPECT_EQ(RefusedDriveLines()[0], "DD=/x");
}

TEST_F(DrivesTest, DefaultIsZAtTheRoot) {
  LoadDriveTableFromIni(Home() + "/missing.ini");
  ASSERT_EQ(DriveTable().size(), 1u);
  EXPECT_EQ(DriveTable()[0].letter, 'Z');
  EXPECT_EQ(DriveTable()[0].hostDir, "/");
}

TEST_F(DrivesTest, TypesAndReadiness) {
  MakeDir("fixed");
  MakeDir("stick");
  SetDriveTable({Drive{'A', Root() + "/stick", true, 0}, Drive{'C', Root() + "/fixed", false, 0},
                 Drive{'M', Root() + "/missing", false, 0}});
  EXPECT_EQ(GetDriveType("A:\\"), DRIVE_REMOVABLE);
  EXPECT_EQ(GetDriveType("C:\\"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveType("Q:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_TRUE(DriveReady("C:\\"));
  EXPECT_TRUE(DriveReady("C:\\SUB\\MONDAY.001"));
  // Nothing is mounted on the stick's directory: writing there would fill the disk beneath.
  EXPECT_FALSE(DriveReady("A:\\"));
  EXPECT_FALSE(DriveReady("M:\\"));
  EXPECT_FALSE(DriveReady("Q:\\"));
  if (IsMountPoint("/proc")) {
    SetDriveTable({Drive{'A', "/proc", true, 0}});
    EXPECT_TRUE(DriveReady("A:\\"));
  }
}

TEST_F(DrivesTest, FreeSpaceIsCappedBySize) {
  MakeDir("vol");
  WriteFile("vol/SET.001", std::string(300, 'x'));
  WriteFile("vol/BIG.001", std::string(2000, 'x'));
  SetDriveTable({Drive{'B', Root() + "/vol", false, 1000}, Drive{'C', Root(), false, 0}});
  // The named file alone counts against the cap: 1000 - 300 = 700, although the folder holds 2300
  // bytes. A missing file leaves 1000, and one of 2000 bytes gives 0 instead of wrapping below
  // zero.
  EXPECT_EQ(FreeBytesFor("B:\\SET.001"), 700u);
  EXPECT_EQ(FreeBytesFor("B:\\NEW.001"), 1000u);
  EXPECT_EQ(FreeBytesFor("B:\\BIG.001"), 0u);
  EXPECT_EQ(FreeBytesFor("B:\\"), 1000u);
  struct statvfs vfs;
  ASSERT_EQ(statvfs(Root().c_str(), &vfs), 0);
  // Widened before multiplying, so that the product of block count and block size is formed in 64
  // bits.
  uint64_t real = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  uint32_t expected = static_cast<uint32_t>(std::min<uint64_t>(real, 0xFFFFFFFFull));
  uint32_t got = FreeBytesFor("C:\\not\\yet\\there\\SET.001");
  // Other programs write meanwhile; the figure is the file system's, saturated, not wrapped.
  EXPECT_NEAR(static_cast<double>(got), static_cast<double>(expected), 64.0 * 1024 * 1024);
  if (real > 0xFFFFFFFFull) { EXPECT_EQ(got, 0xFFFFFFFFu); }
  EXPECT_EQ(FreeBytesFor("Q:\\X.001"), 0u);
}

TEST_F(DrivesTest, EjectStartsTheProgramOnlyForAMountedRemovableDrive) {
  if (!IsMountPoint("/proc")) GTEST_SKIP() << "no mount point to stand in for a medium";
  MakeDir("bin");
  MakeDir("stick");
  WriteFile("bin/eject", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done >> " + Root() + "/calls\n");
  chmod((Root() + "/bin/eject").c_str(), 0755);
  const char* oldPath = getenv("PATH");
  std::string saved = oldPath ? oldPath : "";
  setenv("PATH", (Root() + "/bin:" + saved).c_str(), 1);
  // B lacks the mount and C the removable flag, so both differ from A in a single condition.
  SetDriveTable({Drive{'A', "/proc", true, 0}, Drive{'B', Root() + "/stick", true, 0}, Drive{'C', "/proc", false, 0}});
  EjectDrive('B');  // nothing inserted
  EjectDrive('C');  // not removable
  EjectDrive('Q');
  EjectDrive('A');
  setenv("PATH", saved.c_str(), 1);
  // One line means one call with one argument. The file is read straight after, so this relies on
  // EjectDrive waiting for the program to end.
  EXPECT_EQ(ReadFile("calls"), "[/proc]\n");
}

TEST_F(DrivesTest, LongestPrefixWinsAndCaseIsKept) {
  MakeDir("Data/Sub");
  SetDriveTable({Drive{'C', Root(), false, 0}, Drive{'D', Root() + "/Data", false, 0}});
  char out[kMaxPath];
  ASSERT_TRUE(FromHostPath(Root() + "/Data/Sub/File.Txt", out, sizeof out));
  EXPECT_STREQ(out, "D:\\Sub\\File.Txt");
  // Case matters on the host side: data is not Data, so D does not apply and C, the shorter
  // prefix, takes it.
  ASSERT_TRUE(FromHostPath(Root() + "/data/x", out, sizeof out));
  EXPECT_STREQ(out, "C:\\data\\x");
  ASSERT_TRUE(FromHostPath(Root() + "/Data/../Data/./Sub", out, sizeof out));
  EXPECT_STREQ(out, "D:\\Sub");
  std::string longName(300, 'n');
  EXPECT_FALSE(FromHostPath(Root() + "/" + longName, out, sizeof out));
}

}  // namespace
