/*
 * Tests listing a directory by wildcard pattern, with names turned from host UTF-8 into the
 * current code page. A DirectoryListing is started by First or FirstIn and moved on by Next until
 * a call returns false, and an entry found fills the caller's FindData, on which order, matching
 * and the reason for not taking a name are checked. The code page is process-wide, so the tests
 * with Japanese names set it first. A listing also hands out its open directory, through which a
 * subdirectory can be listed later.
 */
#include "platform/find_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/platform_fixture.h"

namespace {

class FindFileTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    MakeDir("d");
    SetDriveTable({Drive{'D', Root() + "/d", false, 0}});
  }
  std::vector<FindData> List(const char* pattern) {
    std::vector<FindData> found;
    DirectoryListing listing;
    FindData data;
    for (bool ok = listing.First(pattern, &data); ok; ok = listing.Next(&data)) found.push_back(data);
    return found;
  }
  static size_t OpenDescriptors() {
    size_t n = 0;
    // The iterator's own descriptor is counted as well, but equally in both counts being compared,
    // so differences stay right.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  }
  std::vector<std::string> Names(const char* pattern) {
    std::vector<std::string> names;
    for (const FindData& d : List(pattern)) names.push_back(d.name);
    return names;
  }
};

// The rows pin these rules: *.* also takes names without a dot and DATA.* takes DATA, yet a
// pattern must reach the end of the name, as *c on abcab shows. A ? takes one character even if it
// is two bytes. *ab*ab fits xxabyyab with xx and yy for the stars.
TEST(WildcardMatchTest, Table) {
  // This test has no fixture, so it chooses the code page itself; which bytes count as lead bytes
  // depends on it.
  SetCodePage(932);
  const std::string so = "\x83\x5C";   // "ソ": trail byte is a backslash
  const std::string a = "\x83\x41";    // "ア": trail byte is 'A'
  const std::string a_lower = "\x83\x61";
  struct Case {
    std::string pattern;
    std::string name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*.*", ".profile", true},
      {"*", "anything.at.all", true},
      {"*.TXT", "notes.txt", true},
      {"*.TXT", "notes.txt.bak", false},
      {"*.TXT", "notes", false},
      {"DATA.*", "DATA", true},
      {"DATA.*", "data.zip", true},
      {"DATA.*", "DATA2", false},
      {"DATA.*", "DATA.ZIP.BAK", true},
      {"DATA.ZIP", "DATA.ZIP.BAK", false},
      {"?", "x", true},
      {"?", "xy", false},
      {"?", "", false},
      {"?", so, true},
      {"??", so, false},
      {"?.TXT", a + ".txt", true},
      {"A?C", "abc", true},
      {"a*c", "ABXYC", true},
      {"*c", "abcab", false},
      {"*ab*ab", "xxabyyab", true},
      {so + "*", so + "Z", true},
      {"*" + so, "x" + so, true},
      {a, a_lower, false},  // a trail byte is not a letter
      {"*A", a, false},     // nor does 'A' match inside a character
      {"\x83*", a, false},
      {"", "", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WildcardMatch(c.pattern.c_str(), c.name.c_str()), c.match) << c.pattern << " / " << c.name;
}

TEST_F(FindFileTest, EntriesAreSortedByCaseFoldedName) {
  for (const char* n : {"b.txt", "A.TXT", "_under", "C", "a2.txt", "Ab.txt"}) WriteFile(std::string("d/") + n, "x");
  MakeDir("d/sub");
  // The underscore is 0x5F, above Z but below a, so its place at the end shows that names are
  // folded to upper case for sorting. a2 goes before Ab because 2 is below B.
  std::vector<std::string> want = {"A.TXT", "a2.txt", "Ab.txt", "b.txt", "C", "sub", "_under"};
  EXPECT_EQ(Names("D:\\*.*"), want);
  EXPECT_EQ(Names("D:\\*.txt"), (std::vector<std::string>{"A.TXT", "a2.txt", "Ab.txt", "b.txt"}));
  EXPECT_TRUE(Names("D:\\*.none").empty());
  EXPECT_TRUE(Names("D:\\missing\\*.*").empty());
}

TEST_F(FindFileTest, JapaneseNamesComeInUtf16Order) {
  SetCodePage(932);
  // Shift-JIS byte order would be Ａ, あ, 亜, 一, ｱ.
  for (const char* n : {"\xEF\xBC\xA1", "\xE3\x81\x82", "\xE4\xBA\x9C", "\xE4\xB8\x80", "\xEF\xBD\xB1", "\xEF\xBD\x81x"})
    WriteFile(std::string("d/") + n, "x");
  // In UTF-16 the order is 3042, 4E00, 4E9C, FF21, FF41, FF71. The second and third tell it apart
  // from Shift-JIS, where 0x889F comes before 0x88EA.
  std::vector<std::string> want = {"\x82\xA0", "\x88\xEA", "\x88\x9F", "\x82\x60", "\x82\x81x", "\xB1"};
  EXPECT_EQ(Names("D:\\*"), want);
}

TEST_F(FindFileTest, FieldsOfAFile) {
  WriteFile("d/f.dat", std::string(1234, 'x'));
  MakeDir("d/dir");
  std::vector<FindData> found = List("D:\\*");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_STREQ(found[0].name, "dir");
  EXPECT_EQ(found[0].attributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_STREQ(found[1].name, "f.dat");
  EXPECT_EQ(found[1].sizeLow, 1234u);
  EXPECT_EQ(found[1].sizeHigh, 0u);
  EXPECT_EQ(found[1].attributes, FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(found[1].notTaken, NotTaken::kNone);
  struct stat st;
  stat((Root() + "/d/f.dat").c_str(), &st);
  EXPECT_EQ(found[1].lastWriteTime, FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
}

TEST_F(FindFileTest, NamesThatCannotBeTakenAreReported) {
  SetCodePage(932);
  WriteFile("d/target", "12345");
  MakeDir("d/realdir");
  ASSERT_EQ(symlink("target", (Root() + "/d/link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (Root() + "/d/dangling").c_str()), 0);
  ASSERT_EQ(symlink("realdir", (Root() + "/d/dirlink").c_str()), 0);
  ASSERT_EQ(mkfifo((Root() + "/d/fifo").c_str(), 0600), 0);
  WriteFile("d/\xF0\x9F\x98\x80.txt", "x");  // no CP932 form
  WriteFile("d/\xE8\xA1\xA8.txt", "x");      // "表": representable
  struct Want {
    std::string name;
    NotTaken reason;
    uint32_t size;
  } want[] = {
      {"dangling", NotTaken::kNotRegularFile, 0},
      {"dirlink", NotTaken::kDirectoryLink, 0},
      {"fifo", NotTaken::kNotRegularFile, 0},
      {"link", NotTaken::kFileLink, 5},  // listed with its target, flagged
      {"realdir", NotTaken::kNone, 0},
      {"target", NotTaken::kNone, 5},
      {"\x95\x5C.txt", NotTaken::kNone, 1},
      {"?.txt", NotTaken::kNameNotRepresentable, 1},  // U+1F600 sorts by its surrogates
  };
  std::vector<FindData> found = List("D:\\*.*");
  ASSERT_EQ(found.size(), std::size(want));
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].name, want[i].name) << i;
    EXPECT_EQ(found[i].notTaken, want[i].reason) << want[i].name;
    // A wanted size of 0 is not compared. For link, the 5 is the size of the target's content; the
    // link text itself has 6 bytes.
    if (want[i].size != 0) { EXPECT_EQ(found[i].sizeLow, want[i].size) << want[i].name; }
  }
  // Entry 1 is dirlink: it is reported as a directory although it is flagged as not taken.
  EXPECT_EQ(found[1].attributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
}

// Subdirectories are listed through the directory they were found in: a
// link put in a subdirectory's place after its parent was listed is never
// followed, and the directory stays open only while someone holds it.
TEST_F(FindFileTest, ASubdirectoryIsListedThroughItsParentNeverThroughALinkPutInItsPlace) {
  SetCodePage(932);
  const std::string sub = "\xE8\xA1\xA8";  // "表": its ANSI name differs from the host name
  WriteFile("d/" + sub + "/inside.txt", "x");
  WriteFile("d/secret/s.txt", "secret");
  const size_t openBefore = OpenDescriptors();

  DirectoryListing parent;
  FindData data;
  std::shared_ptr<OpenDirectory> held;
  std::string hostName;
  for (bool ok = parent.First("D:\\*", &data); ok; ok = parent.Next(&data)) {
    if (std::string(data.name) == "\x95\x5C") {
      // Both have to be fetched while the loop stands on this entry: HostName belongs to the
      // current entry, and Directory is null once the listing has ended.
      held = parent.Directory();
      hostName = parent.HostName();
    }
  }
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(hostName, sub);
  EXPECT_EQ(parent.Directory(), nullptr);  // closed at the end of the listing
  // The one extra descriptor is the directory kept open by held.
  EXPECT_EQ(OpenDescriptors(), openBefore + 1);

  auto listIn = [&](std::vector<std::string>* names) {
    DirectoryListing child;
    for (bool ok = child.FirstIn(held, hostName.c_str(), "D:\\\x95\x5C\\*", &data); ok; ok = child.Next(&data))
      names->push_back(data.name);
    // Tells a directory that could not be listed from one without matches, as both leave the names
    // empty.
    return child.Unreadable();
  };
  std::vector<std::string> names;
  EXPECT_FALSE(listIn(&names));
  EXPECT_EQ(names, std::vector<std::string>{"inside.txt"});

  // After these two steps the old name leads to secret through a link. held still refers to the
  // parent, so looking up hostName there meets the link and must fail instead of listing s.txt.
  std::filesystem::rename(Root() + "/d/" + sub, Root() + "/d/moved");
  ASSERT_EQ(symlink("secret", (Root() + "/d/" + sub).c_str()), 0);
  names.clear();
  EXPECT_TRUE(listIn(&names));
  EXPECT_TRUE(names.empty());

  held.reset();
  EXPECT_EQ(OpenDescriptors(), openBefore);
}

}  // namespace
