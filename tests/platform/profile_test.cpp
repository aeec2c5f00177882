/*
 * Checks reading and writing of INI files through the profile calls, with drive D mapped to the
 * fixture's root so that a test can compare the file's bytes directly. Tests write a file, call
 * the profile functions by drive path, and then read back either values or raw text. Later tests
 * cover what a rewrite must respect: a handle held without sharing, symbolic links, a planted
 * temporary file and a second process writing at once.
 */
#include "platform/profile.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/file.h"
#include "tests/platform/platform_fixture.h"

namespace {

class ProfileTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    SetDriveTable({Drive{'D', Root(), false, 0}});
  }
  // Reads one value from D:\t.ini and checks that the returned length matches the text. It fits
  // single values only, since lists contain zeros and strlen would stop at the first. A size above
  // 256 would overstate the local buffer.
  std::string Get(const char* section, const char* key, const char* def = "<def>", uint32_t size = 256) {
    char out[256];
    uint32_t n = GetPrivateProfileString(section, key, def, out, size, "D:\\t.ini");
    EXPECT_EQ(n, strlen(out));
    return out;
  }
};

TEST_F(ProfileTest, ReadingFollowsTheProfileRules) {
  // The text mixes line ends on purpose: "\n", "\r\n" and a lone "\r" after "[ Other ]" each end a
  // line. The second "[generic]" is never searched, since the first section of a name wins, as
  // does the first of two equal keys.
  WriteFile("t.ini",
            "; comment\n"
            "[Generic]\r\n"
            "  SaveCheckOnExit = 1  \r\n"
            "Quoted=\"  spaced  \"\n"
            "Empty=\n"
            "dup=first\n"
            "dup=second\n"
            "Number=-12abc\n"
            "Word=abc\n"
            "[ Other ]\r"
            "Key=other\n"
            "[generic]\n"
            "Late=ignored\n");
  EXPECT_EQ(Get("generic", "savecheckonexit"), "1");
  EXPECT_EQ(Get("Generic", "Quoted"), "  spaced  ");
  EXPECT_EQ(Get("Generic", "Empty"), "");
  EXPECT_EQ(Get("Generic", "dup"), "first");
  EXPECT_EQ(Get("Generic", "Late"), "<def>");
  EXPECT_EQ(Get("other", "KEY"), "other");
  // Trailing blanks are cut from the default as well, and a null default counts as an empty
  // string.
  EXPECT_EQ(Get("Generic", "missing", "fallback  "), "fallback");
  EXPECT_EQ(Get("Nowhere", "x", nullptr), "");
  // The size includes the terminator: 1 leaves room for nothing, and 3 cuts "other" to "ot".
  EXPECT_EQ(Get("Generic", "SaveCheckOnExit", "", 1), "");
  EXPECT_EQ(Get("Other", "Key", "", 3), "ot");
  // Reading a number stops at the first character that does not belong to it, so "-12abc" gives
  // -12. "abc" has no number at all and gives the default 7, not 0.
  EXPECT_EQ(GetPrivateProfileInt("Generic", "Number", 7, "D:\\t.ini"), -12);
  EXPECT_EQ(GetPrivateProfileInt("Generic", "Word", 7, "D:\\t.ini"), 7);
  EXPECT_EQ(GetPrivateProfileInt("Generic", "SaveCheckOnExit", 7, "D:\\t.ini"), 1);
  EXPECT_EQ(GetPrivateProfileInt("Generic", "none", 7, "D:\\t.ini"), 7);
  char list[64];
  // A null key asks for the names of the section's keys, each followed by a zero, with one more
  // zero at the end. "Key" and its zero make 4; the closing zero is not counted, so n + 1 bytes
  // are compared.
  uint32_t n = GetPrivateProfileString("Other", nullptr, "", list, sizeof list, "D:\\t.ini");
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(std::string(list, n + 1), std::string("Key\0\0", 5));
}

TEST_F(ProfileTest, WritingKeepsTheRest) {
  WriteFile("t.ini", "; keep this\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  // Names match without regard to case, but the line is rewritten with the caller's spelling, so
  // "x=1" becomes "X=10".
  EXPECT_TRUE(WritePrivateProfileString("a", "X", "10", "D:\\t.ini"));
  // A new key goes after the section's last entry and before the blank line that separates it from
  // [B].
  EXPECT_TRUE(WritePrivateProfileString("A", "z", "3", "D:\\t.ini"));
  EXPECT_TRUE(WritePrivateProfileString("C", "w", "4", "D:\\t.ini"));
  // A null value removes the key's line and leaves the section header; a null key, as used further
  // down, removes the whole section.
  EXPECT_TRUE(WritePrivateProfileString("B", "y", nullptr, "D:\\t.ini"));
  EXPECT_EQ(ReadFile("t.ini"), "; keep this\r\n[A]\r\nX=10\r\nz=3\r\n\r\n[B]\r\n\r\n[C]\r\nw=4\r\n");
  EXPECT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, "D:\\t.ini"));
  EXPECT_EQ(Get("A", "z"), "<def>");
  EXPECT_EQ(Get("C", "w"), "4");
}

TEST_F(ProfileTest, ABareNameIsInTheSettingsFolder) {
  // A name without a folder is looked up in the settings folder, not in the current directory, and
  // the file is created with "\r\n" line ends.
  EXPECT_TRUE(WritePrivateProfileString("Generic", "CodePage", "932", "TLBX32.INI"));
  EXPECT_EQ(ReadFile("home/TLBX32.INI"), "[Generic]\r\nCodePage=932\r\n");
  char out[16];
  GetPrivateProfileString("GENERIC", "codepage", "", out, sizeof out, "TLBX32.INI");
  EXPECT_STREQ(out, "932");
}

TEST_F(ProfileTest, AFileHeldWithoutSharingIsNotWrittenBehindItsHoldersBack) {
  WriteFile("t.ini", "[A]\r\nx=1\r\n");
  // Share mode 0 lets nobody else open the file. The write has to report failure while the handle
  // is open, and the same call succeeds once it is closed.
  FileHandle held = FileOpen("D:\\t.ini", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, 0);
  ASSERT_TRUE(IsOpenFile(held));
  EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", "D:\\t.ini"));
  FileClose(held);
  EXPECT_EQ(Get("A", "x"), "1");
  EXPECT_TRUE(WritePrivateProfileString("A", "x", "2", "D:\\t.ini"));
  EXPECT_EQ(Get("A", "x"), "2");
}

TEST_F(ProfileTest, ALinkedFileStaysLinked) {
  WriteFile("real.ini", "[A]\r\nx=1\r\n");
  ASSERT_EQ(symlink("real.ini", (Root() + "/t.ini").c_str()), 0);
  EXPECT_TRUE(WritePrivateProfileString("A", "y", "2", "D:\\t.ini"));
  struct stat st;
  // lstat looks at the name itself. Replacing t.ini with a new file would keep the values right
  // but turn the link into a regular file, which a plain stat could not show.
  ASSERT_EQ(lstat((Root() + "/t.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile("real.ini"), "[A]\r\nx=1\r\ny=2\r\n");
}

// The temporary file of a rewrite is a new file: a link planted under its
// name is not written through, and the write still goes through.
TEST_F(ProfileTest, ALinkPlantedAsTheTemporaryFileIsNotFollowed) {
  WriteFile("t.ini", "[A]\r\nx=1\r\n");
  WriteFile("target", "mine");
  // This must be the very name the writer picks, the file name with ".tmp" and the process id.
  // Otherwise the planted link is never met and the test proves nothing.
  const std::string temp = Root() + "/t.ini.tmp" + std::to_string(getpid());
  ASSERT_EQ(symlink((Root() + "/target").c_str(), temp.c_str()), 0);
  EXPECT_TRUE(WritePrivateProfileString("A", "x", "2", "D:\\t.ini"));
  EXPECT_EQ(ReadFile("target"), "mine");
  EXPECT_EQ(Get("A", "x"), "2");
  struct stat st;
  // Nothing may remain under the temporary name once the write is done, neither the link nor a new
  // file.
  EXPECT_NE(lstat(temp.c_str(), &st), 0);
}

TEST_F(ProfileTest, AnyBytesAreRead) {
  std::mt19937 random(20240601);
  // The literal has a zero in the middle, which belongs to the set; the minus one used with sizeof
  // drops only the terminator at the end.
  const char alphabet[] = "[]=;\r\n\"' \t\0abcK\x81\x5C\x95\xFF";
  for (int round = 0; round < 20; ++round) {
    std::string bytes(1 + random() % 20000, '\0');
    for (char& c : bytes)
      c = (random() % 4 == 0) ? static_cast<char>(random()) : alphabet[random() % (sizeof alphabet - 1)];
    WriteFile("t.ini", bytes);
    for (const char* section : {"a", "b", "K", "", "[", "\x81"}) {
      Get(section, "a");
      char list[300];
      // A list ends with two zeros that are not counted, so even a cut list can return at most the
      // buffer size minus 2.
      EXPECT_LE(GetPrivateProfileString(section, nullptr, "", list, sizeof list, "D:\\t.ini"), sizeof list - 2);
      EXPECT_LE(GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, "D:\\t.ini"), sizeof list - 2);
    }
    // Whatever the random text ends in, even a line without an end, a section added after it must
    // be readable.
    ASSERT_TRUE(WritePrivateProfileString("Fresh", "Key", "value", "D:\\t.ini"));
    EXPECT_EQ(Get("Fresh", "Key"), "value") << round;
  }
}

TEST_F(ProfileTest, ConcurrentWritersLoseNothing) {
  const int kEach = 30;
  // Both processes run the same loop on the same file. Each write reads the file and replaces it,
  // so without a lock across processes one writer would drop keys the other had just added.
  pid_t child = fork();
  bool parent = child != 0;
  bool ok = true;
  for (int i = 0; i < kEach; ++i) {
    std::string key = (parent ? "p" : "c") + std::to_string(i);
    ok &= WritePrivateProfileString("S", key.c_str(), "1", "D:\\t.ini");
  }
  // The child leaves through _exit so that it neither goes on with the test nor runs the clean-up
  // that belongs to the parent.
  if (!parent) _exit(ok ? 0 : 1);
  int status = -1;
  // Waiting first makes sure the child's 30 keys are all written before they are read back.
  waitpid(child, &status, 0);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int i = 0; i < kEach; ++i) {
    EXPECT_EQ(Get("S", ("p" + std::to_string(i)).c_str()), "1");
    EXPECT_EQ(Get("S", ("c" + std::to_string(i)).c_str()), "1");
  }
}

}  // namespace
