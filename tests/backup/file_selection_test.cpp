/*
 * Runs the backup's file selection on real trees made on the host and compares the resulting list
 * with the exact paths, in order, that it must hold. A test makes files with the fixture's
 * helpers, fills job_ through SetSource and the flags, and calls Select(), which frees the
 * previous list before it selects. Results then come from the global SelectedFileList: entries for
 * what is taken, notTaken for names passed over with a reason. Since that list, the exclusion
 * rules and the code page live outside the fixture object, a test that selects several times
 * depends on Select() starting afresh.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "backup/file_selection.h"
#include "platform/attributes.h"
#include "tests/backup/selection_fixture.h"

namespace {

using Names = std::vector<std::string>;

class FileSelectionTest : public SelectionFixture {
 protected:
  // C:\DATA with files at every level, a dot directory and a dot file.
  void MakeTree() {
    // Two bytes instead of MakeFile's default single "x", so the size check on this entry cannot
    // pass by way of the default content.
    MakeFile("c/DATA/X.TXT", "xx");
    MakeFile("c/DATA/Y.DOC");
    MakeFile("c/DATA/.notes.txt");
    MakeFile("c/DATA/A/1.TXT");
    MakeFile("c/DATA/A/B/2.TXT");
    MakeFile("c/DATA/K/3.TXT");
    MakeFile("c/DATA/K/4.doc");
    // This file matches *.TXT and the next line adds a subdirectory, yet neither may appear
    // anywhere: the dot directory is recorded once and its contents are not walked.
    MakeFile("c/DATA/.cache/5.TXT");
    MakeDir("c/DATA/.cache/SUB");
    // No file in it matches, but it still gets an entry, so that empty directories are part of the
    // list.
    MakeDir("c/DATA/EMPTY");
  }
};

TEST_F(FileSelectionTest, DirectoriesDepthFirstEachFollowedByItsMatchingFiles) {
  MakeTree();
  SetSource("C:\\DATA\\", "*.TXT");
  // Five directories (DATA, A, A\B, EMPTY, K) plus five files matching *.TXT. Y.DOC and K\4.doc
  // fail the mask and are not counted.
  ASSERT_EQ(Select(), 10);
  EXPECT_EQ(Paths(), (Names{"C:\\DATA", "C:\\DATA\\.notes.txt", "C:\\DATA\\X.TXT", "C:\\DATA\\A",
                            "C:\\DATA\\A\\1.TXT", "C:\\DATA\\A\\B", "C:\\DATA\\A\\B\\2.TXT",
                            "C:\\DATA\\EMPTY", "C:\\DATA\\K", "C:\\DATA\\K\\3.TXT"}));
  EXPECT_EQ(directories_, 5);
  EXPECT_EQ(files_, 5);
  // The dot directory is passed over with its reason, for the run's line.
  ASSERT_EQ(SelectedFileList.notTaken.size(), 1u);
  EXPECT_EQ(SelectedFileList.notTaken[0].path, "C:\\DATA\\.cache");
  EXPECT_EQ(SelectedFileList.notTaken[0].reason, NotTakenReason::kDotDirectory);
  EXPECT_EQ(SelectedFileList.notTaken[0].isDirectory, 1u);

  // Index 3 is C:\DATA\A: the source and its two files come first. Directory entries carry no
  // size, attributes or time, whatever the host has for them.
  const SelectedFile* dir = SelectedFileAt(3);
  EXPECT_EQ(dir->isDirectory, 1u);
  EXPECT_EQ(dir->size, 0u);
  EXPECT_EQ(dir->attributes, 0u);
  EXPECT_EQ(dir->lastWriteTime, 0u);
  // Index 2 is X.TXT. storedSize is still 0 after selection, while the archive bit is already
  // present on a newly made file.
  const SelectedFile* file = SelectedFileAt(2);
  EXPECT_EQ(file->isDirectory, 0u);
  EXPECT_EQ(file->size, 2u);
  EXPECT_EQ(file->storedSize, 0u);
  EXPECT_EQ(file->storeOnly, 0u);
  EXPECT_NE(file->attributes & FILE_ATTRIBUTE_ARCHIVE, 0u);
  EXPECT_NE(file->lastWriteTime, 0u);
  // Valid indexes here are 0 to 9. The null result just past the end is what stops the loop in
  // Paths(), and a negative index must give null as well.
  EXPECT_EQ(SelectedFileAt(10), nullptr);
  EXPECT_EQ(SelectedFileAt(-1), nullptr);
}

TEST_F(FileSelectionTest, SourceWithoutTrailingBackslashAndRelativeSourceGiveTheSameList) {
  MakeTree();
  SetSource("C:\\DATA", "*.TXT");
  ASSERT_EQ(Select(), 10);
  Names plain = Paths();
  // Gives C: a current directory, so that the drive-relative "C:.." below resolves from C:\DATA\A
  // to C:\DATA.
  ASSERT_TRUE(SetCurrentDirectory("C:\\DATA\\A"));
  SetSource("C:..", "*.TXT");
  ASSERT_EQ(Select(), 10);
  EXPECT_EQ(Paths(), plain);
}

TEST_F(FileSelectionTest, WithoutDirectoryScanOnlyTheSourceDirectory) {
  MakeTree();
  SetSource("C:\\DATA\\", "*.*");
  // Without this flag the subdirectories are not merely left unsearched, they get no entries
  // either: 4 is the source and its three files.
  job_.flags &= ~BJ_DIRSCAN;
  ASSERT_EQ(Select(), 4);
  EXPECT_EQ(Paths(), (Names{"C:\\DATA", "C:\\DATA\\.notes.txt", "C:\\DATA\\X.TXT",
                            "C:\\DATA\\Y.DOC"}));
}

// Shows that a mask ending in .* also matches a name with no dot, and that ? stands for exactly
// one character: a?.DOC takes ab.doc but not abc.doc. The expected order ignores case as well,
// since by plain byte values AC.DOC would come before ab.doc.
TEST_F(FileSelectionTest, MaskMatchingIgnoresCaseAndQuestionMarkIsOneCharacter) {
  MakeFile("c/M/ab.doc");
  MakeFile("c/M/AC.DOC");
  MakeFile("c/M/abc.doc");
  MakeFile("c/M/noext");
  struct Case {
    const char* mask;
    Names files;
  } cases[] = {
      {"a?.DOC", {"C:\\M\\ab.doc", "C:\\M\\AC.DOC"}},
      {"*.*", {"C:\\M\\ab.doc", "C:\\M\\abc.doc", "C:\\M\\AC.DOC", "C:\\M\\noext"}},
      {"NOEXT.*", {"C:\\M\\noext"}},
      {"*.txt", {}},
  };
  for (const Case& c : cases) {
    SetSource("C:\\M", c.mask);
    Select();
    // The source directory leads the list even when no file matches, as with *.txt, where it is
    // the only entry.
    Names expected{"C:\\M"};
    expected.insert(expected.end(), c.files.begin(), c.files.end());
    EXPECT_EQ(Paths(), expected) << c.mask;
  }
}

TEST_F(FileSelectionTest, MaskNamingAnotherDirectoryMatchesNoFile) {
  // Listing C:\M\SUB\*.TXT would file SUB's X.TXT as C:\M\X.TXT, another file.
  MakeFile("c/M/X.TXT", "top");
  MakeFile("c/M/SUB/X.TXT", "sub");
  // A separator of either kind, or a drive prefix, makes the mask match nothing. The part after it
  // is not used alone, or *.TXT would take both X.TXT files. Directories do not depend on the mask
  // and stay.
  for (const char* mask : {"SUB\\*.TXT", "SUB/*.TXT", "C:*.TXT"}) {
    SetSource("C:\\M", mask);
    Select();
    EXPECT_EQ(Paths(), (Names{"C:\\M", "C:\\M\\SUB"})) << mask;
  }
}

TEST_F(FileSelectionTest, JapaneseNamesInEitherCodePage) {
  MakeFile("c/J/\xE8\xA1\xA8.bak");  // 表.bak, whose first byte pair in 932 is 0x95 0x5C
  MakeFile("c/J/\xE8\xA1\xA8/\xE8\xA1\xA8.txt");
  ASSERT_EQ(AddExclusionRule(XR_SAVE_EXT, ".bak", 0), 0);
  SetSource("C:\\J");
  Select();
  // The second byte of 表 in 932 equals a backslash. In the last path the bytes 95 5C are the
  // directory's name, the next 5C is the separator, and 95 5C begins the file's name, so a path
  // must not be split byte by byte.
  EXPECT_EQ(Paths(), (Names{"C:\\J", "C:\\J\\\x95\x5C", "C:\\J\\\x95\x5C\\\x95\x5C.txt"}));
  // The same tree selected again must give the names as UTF-8 bytes, with the .bak file still left
  // out by the rule.
  SetCodePage(65001);
  Select();
  EXPECT_EQ(Paths(), (Names{"C:\\J", "C:\\J\\\xE8\xA1\xA8", "C:\\J\\\xE8\xA1\xA8\\\xE8\xA1\xA8.txt"}));
  // Puts back the code page of the first half. The comparisons above are EXPECT, not ASSERT, so
  // this line is reached even when one of them fails.
  SetCodePage(932);
}

TEST_F(FileSelectionTest, TheCurrentDriveIsTheSameAfterSelection) {
  MakeFile("c/CD/A.TXT");
  MakeDir("d/WORK");
  ASSERT_TRUE(SetCurrentDirectory("D:\\WORK"));
  // The source lies on another drive than the current one, so a selection that changed drive or
  // directory to do its work would show in the check below.
  SetSource("C:\\CD");
  ASSERT_EQ(Select(), 2);
  char current[kMaxPath] = {};
  ASSERT_NE(GetCurrentDirectory(sizeof current, current), 0u);
  EXPECT_STREQ(current, "D:\\WORK");
}

TEST_F(FileSelectionTest, DriveRootEntryIsTheDriveAlone) {
  MakeFile("d/TOP.TXT");
  SetSource("D:\\");
  job_.flags &= ~BJ_DIRSCAN;
  ASSERT_EQ(Select(), 2);
  // The root loses its trailing backslash like any other source. Joining "D:", a backslash and the
  // name then gives D:\TOP.TXT without a doubled separator.
  EXPECT_EQ(Paths(), (Names{"D:", "D:\\TOP.TXT"}));
}

TEST_F(FileSelectionTest, NonexistentSourceGivesOnlyItsOwnEntry) {
  SetSource("C:\\MISSING\\");
  // A missing source is not reported through the return value: the entry for the source itself
  // counts as one directory. Select() presets both counters to -1, so the 1 and 0 below were
  // really written.
  EXPECT_EQ(Select(), 1);
  EXPECT_EQ(Paths(), (Names{"C:\\MISSING"}));
  EXPECT_EQ(directories_, 1);
  EXPECT_EQ(files_, 0);
}

TEST_F(FileSelectionTest, SelectionAppendsUntilFreed) {
  MakeFile("c/S/ONE.TXT");
  SetSource("C:\\S");
  ASSERT_EQ(Select(), 2);
  int32_t d = 0, f = 0;
  // Calls SelectFiles directly because Select() would free the list first. The result is the
  // number added by this call, 2, while the list grows to 4 with the same paths twice.
  EXPECT_EQ(SelectFiles(job_, &d, &f), 2);
  EXPECT_EQ(SelectedFileList.entries.size(), 4u);
  EXPECT_EQ(SelectedFileAt(3)->path, "C:\\S\\ONE.TXT");
  FreeSelectedFiles();
  EXPECT_EQ(SelectedFileAt(0), nullptr);
  // Freeing an already empty list must be harmless.
  FreeSelectedFiles();
  EXPECT_TRUE(SelectedFileList.entries.empty());
}

TEST_F(FileSelectionTest, SubdirectoriesAreListedThirtyThreeLevelsDeep) {
  std::string rel = "c/T";
  // Two levels more than are listed: level 34 must be reported, and level 35 must not add a second
  // record.
  for (int level = 1; level <= 35; ++level) {
    rel += "/d";
    MakeFile(rel + "/f");
  }
  SetSource("C:\\T");
  Select();
  // The source, then a directory and its file for each of the 33 levels.
  ASSERT_EQ(SelectedFileList.entries.size(), 1u + 2u * 33u);
  std::string deepest = "C:\\T";
  for (int level = 1; level <= 33; ++level) deepest += "\\d";
  // The directory of level n is at index 2n - 1 and its file at 2n, so level 33 gives 65 and 66.
  // The 34 directories below are these 33 and the source.
  EXPECT_EQ(SelectedFileList.entries[65].path, deepest);
  EXPECT_EQ(SelectedFileList.entries[66].path, deepest + "\\f");
  EXPECT_EQ(directories_, 34);
  // What lies deeper is named, once, at the first level left out.
  ASSERT_EQ(SelectedFileList.notTaken.size(), 1u);
  EXPECT_EQ(SelectedFileList.notTaken[0].path, deepest + "\\d");
  EXPECT_EQ(SelectedFileList.notTaken[0].reason, NotTakenReason::kTooDeep);
  EXPECT_EQ(SelectedFileList.notTaken[0].isDirectory, 1u);
}

// A directory that may be read but not entered (r without x) lists its
// names but none of them can be had: it is named like a directory that
// cannot be listed, not passed off as empty. Run as a user the permission
// applies to (root reads through it).
TEST_F(FileSelectionTest, ADirectoryThatCannotBeEnteredIsNamed) {
  MakeFile("c/NX/OK.TXT");
  MakeFile("c/NX/IN/SECRET.TXT");
  MakeFile("c/NX/IN/SUB/DEEP.TXT");
  // The child below may run as another user, who needs x on the directories leading down to IN.
  // Host("") is the test's root folder itself.
  for (const char* dir : {"", "c", "c/NX"}) ASSERT_EQ(chmod(Host(dir).c_str(), 0755), 0);
  ASSERT_EQ(chmod(Host("c/NX/IN").c_str(), 0644), 0);
  SetSource("C:\\NX");
  // Runs in the child process that EXPECT_EXIT starts, so the changed user and the filled list do
  // not reach this process.
  const auto selectAsAnotherUser = [this] {
    // The group has to go first: once the user id is no longer root, setgid would be refused.
    // Status 9 tells a failed switch from a wrong selection, which ends with 1.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(9);
    Select();
    // The unlistable directory appears in both places: it keeps its entry in the list and is named
    // in notTaken. OK.TXT beside it is unaffected.
    const bool entries = Paths() == Names{"C:\\NX", "C:\\NX\\OK.TXT", "C:\\NX\\IN"};
    const bool named = SelectedFileList.notTaken.size() == 1 && SelectedFileList.notTaken[0].path == "C:\\NX\\IN" &&
                       SelectedFileList.notTaken[0].reason == NotTakenReason::kUnlistable;
    for (const std::string& p : Paths()) std::fprintf(stderr, "entry %s\n", p.c_str());
    for (const NotTakenName& n : SelectedFileList.notTaken)
      std::fprintf(stderr, "not taken %s %d\n", n.path.c_str(), static_cast<int>(n.reason));
    // _Exit skips destructors and exit handlers, so the child does not run cleanup that belongs to
    // the parent.
    std::_Exit(entries && named ? 0 : 1);
  };
  EXPECT_EXIT(selectAsAnotherUser(), ::testing::ExitedWithCode(0), "");
  // Without the x bit a user other than root could not remove what lies inside the directory.
  chmod(Host("c/NX/IN").c_str(), 0755);
}

// The walk keeps open only the directories on the way down to the one it
// lists (their subdirectories are opened through them), so a wide tree
// fits in a few descriptors, and none is left open afterwards.
TEST_F(FileSelectionTest, TheWalkHoldsOnlyTheDirectoriesOnItsWayDown) {
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b)
      for (int c = 0; c < 4; ++c)
        MakeFile("c/W/" + std::to_string(a) + "/" + std::to_string(b) + "/" + std::to_string(c) + "/f");
  SetSource("C:\\W");
  // The count includes the descriptor the iterator itself holds on /proc/self/fd. It is in every
  // count alike, so comparisons between counts stay exact.
  auto open = [] {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  };
  const size_t before = open();
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit tight = saved;
  // The tree has 85 directories, so a walk that kept each one open would hit this limit and lose
  // entries.
  tight.rlim_cur = before + 12;  // the walk's own, the listing's and the archive state's
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  const int32_t n = Select();
  // Raised again before anything is checked, so that the checks and the count of /proc/self/fd do
  // not run short of descriptors themselves.
  setrlimit(RLIMIT_NOFILE, &saved);
  // The source, then 4, 16 and 64 directories, and one file in each of the 64 innermost.
  EXPECT_EQ(n, 1 + 4 + 16 + 64 + 64);
  EXPECT_TRUE(SelectedFileList.notTaken.empty());
  EXPECT_EQ(open(), before + 1) << "the source directory stays open for the run";
  // Releases the source directory's descriptor along with the entries, which the next count
  // confirms.
  FreeSelectedFiles();
  EXPECT_EQ(open(), before);
}

TEST_F(FileSelectionTest, DifferentialTakesOnlyFilesWithTheArchiveBitButKeepsDirectories) {
  MakeFile("c/DF/OLD.TXT");
  MakeFile("c/DF/NEW.TXT");
  MakeFile("c/DF/SUB/OLD2.TXT");
  for (const char* name : {"C:\\DF\\OLD.TXT", "C:\\DF\\SUB\\OLD2.TXT"}) {
    uint32_t a = GetFileAttributes(name);
    ASSERT_NE(a, kInvalidFileAttributes);
    // Clears only the archive bit and keeps the others. NEW.TXT is left alone and still has the
    // bit from its creation.
    ASSERT_TRUE(SetFileAttributes(name, a & ~FILE_ATTRIBUTE_ARCHIVE));
  }
  SetSource("C:\\DF");
  job_.flags |= BJ_DIFFERENTIAL;
  Select();
  // SUB stays although its only file is dropped: the archive bit is judged for files, not for
  // directories.
  EXPECT_EQ(Paths(), (Names{"C:\\DF", "C:\\DF\\NEW.TXT", "C:\\DF\\SUB"}));
  job_.flags &= ~BJ_DIFFERENTIAL;
  Select();
  EXPECT_EQ(Paths(), (Names{"C:\\DF", "C:\\DF\\NEW.TXT", "C:\\DF\\OLD.TXT", "C:\\DF\\SUB",
                            "C:\\DF\\SUB\\OLD2.TXT"}));
}

TEST_F(FileSelectionTest, AttributeOptionsLeaveOutReadOnlyHiddenAndSystemFiles) {
  MakeFile("c/AT/PLAIN");
  MakeFile("c/AT/RO");
  MakeFile("c/AT/HID");
  MakeFile("c/AT/SYS");
  ASSERT_TRUE(SetFileAttributes("C:\\AT\\RO", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  SetFileAttributes("C:\\AT\\HID", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  SetFileAttributes("C:\\AT\\SYS", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  // Reads the attribute back instead of trusting the two calls above, because not every host file
  // system can keep the hidden and system bits.
  if (!(GetFileAttributes("C:\\AT\\HID") & FILE_ATTRIBUTE_HIDDEN)) {
    GTEST_SKIP() << "no extended attributes in the temporary folder";
  }
  SetSource("C:\\AT");
  struct Case {
    uint32_t flags;
    Names files;
  } cases[] = {
      {BJ_NO_SYSTEM | BJ_NO_HIDDEN, {"C:\\AT\\PLAIN", "C:\\AT\\RO"}},
      {BJ_NO_READONLY, {"C:\\AT\\HID", "C:\\AT\\PLAIN", "C:\\AT\\SYS"}},
      {BJ_NO_SYSTEM, {"C:\\AT\\HID", "C:\\AT\\PLAIN", "C:\\AT\\RO"}},
      {0, {"C:\\AT\\HID", "C:\\AT\\PLAIN", "C:\\AT\\RO", "C:\\AT\\SYS"}},
  };
  for (const Case& c : cases) {
    // Assigns the whole flag word, so the job's defaults, directory scan included, are off here.
    // That is enough, as the files all lie directly in the source.
    job_.flags = c.flags;
    Select();
    Names expected{"C:\\AT"};
    expected.insert(expected.end(), c.files.begin(), c.files.end());
    EXPECT_EQ(Paths(), expected) << std::hex << c.flags;
  }
  // The last case leaves nothing out, so RO is in the current list. The pointer refers into that
  // list and is good only until the next selection.
  const SelectedFile* ro = Entry("C:\\AT\\RO");
  ASSERT_NE(ro, nullptr);
  // 0x27 covers the read-only, hidden, system and archive bits, so other bits the host may add do
  // not matter.
  EXPECT_EQ(ro->attributes & 0x27u, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(FileSelectionTest, PagefileIsLeftOutOnlyInADriveRoot) {
  MakeFile("d/PAGEFILE.SYS");
  MakeFile("d/TEMP/pagefile.sys");
  SetSource("D:\\");
  Select();
  EXPECT_EQ(Paths(), (Names{"D:", "D:\\TEMP", "D:\\TEMP\\pagefile.sys"}));
  // The directory is passed with its trailing backslash and the name apart. Case is ignored in
  // both, and only a drive root counts.
  EXPECT_TRUE(IsSaveExcluded("D:\\", "pagefile.sys"));
  EXPECT_TRUE(IsSaveExcluded("c:\\", "PageFile.Sys"));
  EXPECT_FALSE(IsSaveExcluded("D:\\TEMP\\", "PAGEFILE.SYS"));
}

TEST_F(FileSelectionTest, SwapFileIsLeftOutOnlyInTheWindowsDirectory) {
  char windows[kMaxPath] = {};
  ASSERT_NE(GetWindowsDirectory(windows, sizeof windows), 0u);
  std::string dir = windows;
  // A Windows directory that is a drive root would already end in a backslash. back() needs a
  // non-empty string, which the check on the returned length ensures.
  if (dir.back() != '\\') dir += '\\';
  EXPECT_TRUE(IsSaveExcluded(dir.c_str(), "WIN386.SWP"));
  EXPECT_FALSE(IsSaveExcluded("C:\\OTHER\\", "win386.swp"));
  EXPECT_FALSE(IsSaveExcluded(dir.c_str(), "win386.swx"));
}

// Only what follows the last dot counts, in any case: DATA.ZIP.BAK is judged as BAK and is not
// marked, a.Lzh is, and a file simply named ZIP has no extension at all.
TEST_F(FileSelectionTest, ArchivesStoredMarksTheBuiltInExtensionsByTheLastDot) {
  for (const char* name : {"DATA.ZIP", "DATA.ZIP.BAK", "photo.jpg", "a.Lzh", "plain.txt", "ZIP"}) {
    MakeFile(std::string("c/Z/") + name);
  }
  SetSource("C:\\Z");
  struct Case {
    const char* name;
    uint32_t storeOnly;
  } cases[] = {{"C:\\Z\\DATA.ZIP", 1}, {"C:\\Z\\DATA.ZIP.BAK", 0}, {"C:\\Z\\photo.jpg", 1},
               {"C:\\Z\\a.Lzh", 1},    {"C:\\Z\\plain.txt", 0},    {"C:\\Z\\ZIP", 0}};
  job_.flags |= BJ_ARCHIVES_STORED;
  Select();
  for (const Case& c : cases) {
    const SelectedFile* e = Entry(c.name);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->storeOnly, c.storeOnly) << c.name;
  }
  job_.flags &= ~BJ_ARCHIVES_STORED;
  Select();
  for (const SelectedFile& e : SelectedFileList.entries) EXPECT_EQ(e.storeOnly, 0u) << e.path;
}

TEST_F(FileSelectionTest, ExclusionRulesLeaveOutFilesButNeverDirectoryEntries) {
  MakeFile("c/DATA/A.TXT");
  MakeFile("c/DATA/B.BAK");
  MakeFile("c/DATA/OLD/C.TXT");
  MakeFile("c/DATA/OLD/D.bak");
  MakeFile("c/DATA/PACK/E.TXT");
  // Takes out the files directly in C:\DATA, here A.TXT, but not those below it: OLD\C.TXT stays.
  // D.bak goes by the extension rule instead.
  ASSERT_EQ(AddExclusionRule(XR_SAVE_PATH, "c:\\data\\", 0), 0);
  ASSERT_EQ(AddExclusionRule(XR_SAVE_EXT, ".bak", 0), 0);
  // A compression rule does not remove a file. E.TXT stays in the list and is only marked
  // store-only.
  ASSERT_EQ(AddExclusionRule(XR_COMPRESS_PATH, "c:\\data\\pack\\", 1), 0);
  SetSource("C:\\DATA");
  Select();
  EXPECT_EQ(Paths(), (Names{"C:\\DATA", "C:\\DATA\\OLD", "C:\\DATA\\OLD\\C.TXT", "C:\\DATA\\PACK",
                            "C:\\DATA\\PACK\\E.TXT"}));
  EXPECT_EQ(Entry("C:\\DATA\\OLD\\C.TXT")->storeOnly, 0u);
  EXPECT_EQ(Entry("C:\\DATA\\PACK\\E.TXT")->storeOnly, 1u);
}

TEST_F(FileSelectionTest, DateRangeJudgesTheLastWriteByTheLocalDate) {
  // Sunday 2026-12-20, 15:00 in Tokyo.
  SetClockForTesting(Local(2026, 12, 20, 15));
  // A comparison by UTC date would count this file as yesterday's and fail the first case.
  MakeFile("c/DT/EARLY_TODAY", "x", Local(2026, 12, 20, 3));  // 18:00 UTC the day before
  MakeFile("c/DT/YESTERDAY", "x", Local(2026, 12, 19, 23, 30));
  MakeFile("c/DT/LAST_MONTH", "x", Local(2026, 11, 30));
  MakeFile("c/DT/OLD_1996_5_3", "x", Local(1996, 5, 3, 23, 59));
  MakeFile("c/DT/OLD_1996_5_4", "x", Local(1996, 5, 4, 0, 1));
  SetSource("C:\\DT");
  // Explicit dates count only where the preset is 0: {5, 5} carries a start of 1995-1-1 and still
  // gives YESTERDAY alone, not LAST_MONTH too. Preset 0 with a date of zeros leaves that side
  // open. Both bounds are inclusive whole days, so an end of 1996-5-3 takes the file written at
  // 23:59 that day and not the one at 0:01 on the next.
  struct Case {
    uint16_t startPreset, endPreset;
    uint16_t start[3], end[3];
    Names files;
  } cases[] = {
      {1, 1, {}, {}, {"C:\\DT\\EARLY_TODAY"}},
      {2, 2, {}, {}, {"C:\\DT\\EARLY_TODAY"}},  // this week on a Sunday: today only
      {5, 5, {1995, 1, 1}, {}, {"C:\\DT\\YESTERDAY"}},
      {7, 7, {}, {}, {"C:\\DT\\LAST_MONTH"}},
      {6, 0, {}, {}, {"C:\\DT\\EARLY_TODAY", "C:\\DT\\YESTERDAY"}},
      {0, 0, {}, {1996, 5, 3}, {"C:\\DT\\OLD_1996_5_3"}},
      {0, 0, {1996, 5, 4}, {1996, 5, 4}, {"C:\\DT\\OLD_1996_5_4"}},
      {0, 0, {96, 1, 1}, {}, {"C:\\DT\\EARLY_TODAY", "C:\\DT\\LAST_MONTH", "C:\\DT\\OLD_1996_5_3",
                              "C:\\DT\\OLD_1996_5_4", "C:\\DT\\YESTERDAY"}},
  };
  for (const Case& c : cases) {
    // Both presets and all six date fields are set on every pass, so no bound is carried over from
    // the case before.
    job_.flags |= BJ_DATE_RANGE;
    job_.startPreset = c.startPreset;
    job_.endPreset = c.endPreset;
    job_.startYear = c.start[0];
    job_.startMonth = c.start[1];
    job_.startDay = c.start[2];
    job_.endYear = c.end[0];
    job_.endMonth = c.end[1];
    job_.endDay = c.end[2];
    Select();
    Names expected{"C:\\DT"};
    expected.insert(expected.end(), c.files.begin(), c.files.end());
    EXPECT_EQ(Paths(), expected) << c.startPreset << "/" << c.endPreset << " " << c.start[0] << " "
                                 << c.end[0];
  }
  // Without BJ_DATE_RANGE the bounds are ignored.
  job_.flags &= ~BJ_DATE_RANGE;
  EXPECT_EQ(Select(), 6);
}

TEST_F(FileSelectionTest, SelectedDosDateIsTheLocalDate) {
  MakeFile("c/DD/F", "x", Local(2026, 12, 20, 3, 4));
  SetSource("C:\\DD");
  Select();
  const SelectedFile* e = Entry("C:\\DD\\F");
  ASSERT_NE(e, nullptr);
  // DOS format: years since 1980 from bit 9, month from bit 5, day below. This gives 46 * 512 + 12
  // * 32 + 20 = 23956. By UTC the day would be 19 and the hour 18.
  EXPECT_EQ(e->dosDate, ((2026 - 1980) << 9) | (12 << 5) | 20);
  EXPECT_EQ(e->dosTime, (3 << 11) | (4 << 5));
}

TEST_F(FileSelectionTest, NamesThatCannotBeStoredAreKeptWithTheirReason) {
  MakeFile("c/NT/GOOD.TXT");
  ASSERT_EQ(mkfifo(Host("c/NT/PIPE").c_str(), 0600), 0);
  std::filesystem::create_symlink(Host("c/NT/nowhere"), Host("c/NT/DANGLING"));
  // The target lies outside C:\NT, so it could only come into the list if the link were followed.
  MakeDir("c/TARGET");
  std::filesystem::create_directory_symlink(Host("c/TARGET"), Host("c/NT/LINKDIR"));
  MakeFile("c/NT/caf\xC3\xA9.txt");  // é has no form in code page 932
  {
    int fd = open(Host("c/NT/HUGE.BIN").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Sets the length without writing data, so the file takes hardly any space. 4 GiB is one byte
    // more than a 32-bit size can hold.
    ASSERT_EQ(ftruncate(fd, int64_t{4} << 30), 0);
    close(fd);
  }
  // C:\NT\ is 6 bytes: a name of 254 bytes makes a 260-byte path.
  std::string longName(254, 'n');
  MakeFile("c/NT/" + longName);
  // One byte shorter makes a path of 259 bytes, the longest that is still taken.
  std::string fitting(253, 'f');
  MakeFile("c/NT/" + fitting);
  // A directory whose path with its backslash would be 260 bytes.
  std::string longDir(253, 'd');
  // The directory's own path is 259 bytes, which would pass for a file, but its contents need the
  // backslash too. It is reported once, and INSIDE gets no record of its own.
  MakeFile("c/NT/" + longDir + "/INSIDE");

  SetSource("C:\\NT");
  Select();
  // None of the refused names has an entry here, the two directories included, unlike a directory
  // that merely cannot be listed.
  EXPECT_EQ(Paths(), (Names{"C:\\NT", "C:\\NT\\" + fitting, "C:\\NT\\GOOD.TXT"}));
  struct Expected {
    std::string path;
    NotTakenReason reason;
    uint32_t isDirectory;
  };
  std::vector<Expected> expected = {
      {"C:\\NT\\" + longDir, NotTakenReason::kPathTooLong, 1},
      {"C:\\NT\\LINKDIR", NotTakenReason::kDirectoryLink, 1},
      {"C:\\NT\\caf?.txt", NotTakenReason::kNotRepresentable, 0},
      {"C:\\NT\\DANGLING", NotTakenReason::kNotRegularFile, 0},
      {"C:\\NT\\HUGE.BIN", NotTakenReason::kTooLarge, 0},
      {"C:\\NT\\" + longName, NotTakenReason::kPathTooLong, 0},
      {"C:\\NT\\PIPE", NotTakenReason::kNotRegularFile, 0},
  };
  // Equal sizes, together with every expected path being found below, rule out extra records
  // without fixing their order.
  ASSERT_EQ(SelectedFileList.notTaken.size(), expected.size());
  for (const Expected& e : expected) {
    bool found = false;
    for (const NotTakenName& n : SelectedFileList.notTaken) {
      if (n.path != e.path) continue;
      found = true;
      EXPECT_EQ(n.reason, e.reason) << e.path;
      EXPECT_EQ(n.isDirectory, e.isDirectory) << e.path;
      // Only a name the code page cannot hold has a host path, its own.
      EXPECT_EQ(n.hostPath, e.reason == NotTakenReason::kNotRepresentable ? "C:\\NT\\caf\xC3\xA9.txt" : "")
          << e.path;
    }
    EXPECT_TRUE(found) << e.path;
  }
  FreeSelectedFiles();
  EXPECT_TRUE(SelectedFileList.notTaken.empty());
}

TEST_F(FileSelectionTest, ExcludedNamesAreNotReportedAsNotTaken) {
  MakeDir("c/NX");
  ASSERT_EQ(mkfifo(Host("c/NX/PIPE.BAK").c_str(), 0600), 0);
  ASSERT_EQ(AddExclusionRule(XR_SAVE_EXT, ".bak", 0), 0);
  SetSource("C:\\NX");
  // A pipe would otherwise be recorded as kNotRegularFile. The exclusion rule takes precedence, so
  // a name the user left out on purpose causes no report.
  EXPECT_EQ(Select(), 1);
  EXPECT_TRUE(SelectedFileList.notTaken.empty());
}

}  // namespace
