/*
 * Builds small save sets in memory, writes them out as volumes and runs FullRestoreWorker over
 * them, then compares the files below out/ (drive R:), the lines and boxes the host recorded, and
 * the run's counters. Flags, restore path, queued answers and abort requests must be in place
 * before Full(), because the whole run happens inside that call. SaveSetBytes notes in dataAt
 * where an entry's data begin, which lets a test damage or cut the bytes before WriteSet. A test
 * that reads Body() after a second run on host_ calls ClearRecords() first, so that it sees the
 * later run alone.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "compression/dict.h"
#include "compression/dict_memory.h"
#include "compression/lzss.h"
#include "compression/lzss_memory.h"
#include "platform/destination_directory.h"
#include "platform/file_faults.h"
#include "restore/restore_run.h"
#include "shell/message_ids.h"
#include "shell/run_tally.h"
#include "tests/inspect/reader_fixture.h"

namespace reader_test {
namespace {

using Lines = std::vector<std::string>;

// Repetitive text that packs well, the same for a given n. The i / 3 term shifts the cycle of
// words: i = 0, 1, 2 pick words 0, 1, 2, but i = 3 gives (21 + 1) % 6 = 4. The last word is cut to
// reach exactly n bytes.
std::string Text(size_t n) {
  std::string s;
  const char* words[] = {"tally ", "box ", "restore ", "volume ", "entry\n", "data "};
  for (size_t i = 0; s.size() < n; ++i) s += words[(i * 7 + i / 3) % 6];
  s.resize(n);
  return s;
}

// Bytes from a linear congruential generator, bits 23 to 30 of each state. The seed is passed by
// value, so the same n and seed give the same bytes again and a test can rebuild the expected
// content instead of keeping it.
std::string Noise(size_t n, uint32_t seed) {
  std::string s(n, 0);
  for (auto& c : s) {
    seed = seed * 1103515245 + 12345;
    c = static_cast<char>(seed >> 23);
  }
  return s;
}

// A packed entry: size is that of the unpacked content, data holds the encoder's output. Method 1
// takes the LZSS encoder and any other value the dictionary encoder, while the number given is
// what the entry carries.
FileEntry Encoded(const std::string& name, const std::string& content, uint16_t method,
                  uint32_t attributes = 0x20) {
  FileEntry e;
  e.name = name;
  e.size = static_cast<uint32_t>(content.size());
  e.method = method;
  e.attributes = attributes;
  const auto* p = reinterpret_cast<const uint8_t*>(content.data());
  if (method == 1) {
    auto state = std::make_unique<LzssEncoderState>();
    LzssEncodeBuffer(*state, p, e.size, &e.data);
  } else {
    auto state = std::make_unique<DictState>();
    DictEncodeBuffer(*state, p, e.size, &e.data);
  }
  // The content must really shrink, so noise does not belong here.
  EXPECT_LT(e.data.size(), content.size());
  return e;
}

// Follows links, as stat does. On failure the check is recorded and the zeroed struct gives 0.
int64_t MtimeSeconds(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
  return st.st_mtim.tv_sec;
}

// Leaves the nanoseconds out, to compare with MtimeSeconds.
int64_t Seconds(FileTime t) {
  int64_t s = 0, ns = 0;
  FileTimeToUnix(t, &s, &ns);
  return s;
}

// The line for one file. In these tests n is 46 for a restored file, 45 for one whose data did not
// match and 116 for one skipped.
std::string Result(const std::string& name, int n) { return name + A(" → ") + msg(n); }

// Held as UTF-8; A() turns the text into the form the host records, so compare through it.
const std::string kCompleted = "処理は正常に終了しました";
const std::string kStopped = "ユーザー要求またはエラーなどの理由で処理は中止されました";

class RestoreTest : public ReaderTest {
 protected:
  // Returns 1 when the run ends with the kCompleted line and 2 when it ends with kStopped.
  int Full() { return FullRestoreWorker(&restoreRun_); }
  // The lines without the start line and any privilege note.
  Lines Body() const {
    Lines lines = host_.InfoLines();
    // Takes off the first line only; erasing from an empty vector would be undefined, hence the
    // check.
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }
};

// One run over the three storage methods, an empty file and an empty directory, with attributes
// and times that differ between entries so that a value taken from the wrong entry shows.
TEST_F(RestoreTest, StoredLzssAndDictionaryEntriesComeBackByteForByte) {
  const std::string text = Text(30000), binary = Noise(150000, 7), dictText = Text(50000);
  FileEntry lzss = Encoded("C:\\DATA\\TEXT.LZS", text, 1, 0x20);
  FileEntry dict = Encoded("C:\\DATA\\SUB\\TEXT.DIC", dictText, 2, 0x00);
  // An hour away from the default that RO.TXT keeps, so the two times checked below cannot be
  // mixed up.
  lzss.lastWrite = When(3600);
  SaveSetBytes set;
  set.Header().Dir("C:\\DATA").Stored("C:\\DATA\\RO.TXT", "hello", 0x21).File(lzss);
  set.Stored("C:\\DATA\\EMPTY", "", 0x20).Dir("C:\\DATA\\SUB").File(dict);
  set.Stored("C:\\DATA\\SUB\\NOISE.BIN", binary, 0x00).Dir("C:\\DATA\\EMPTYDIR").End();
  WriteSet(set);
  TheRestoreJob.flags = RJ_MAKE_DIRECTORIES | RJ_NO_WAIT_FIRST_MEDIUM;
  ASSERT_EQ(Full(), 1);

  const Lines expected = {
      "[R:\\DATA]",
      Result("C:\\DATA\\RO.TXT", 46),
      Result("C:\\DATA\\TEXT.LZS", 46),
      Result("C:\\DATA\\EMPTY", 46),
      "[R:\\DATA\\SUB]",
      Result("C:\\DATA\\SUB\\TEXT.DIC", 46),
      Result("C:\\DATA\\SUB\\NOISE.BIN", 46),
      "[R:\\DATA\\EMPTYDIR]",
      A(kCompleted.c_str()),
  };
  EXPECT_EQ(Body(), expected);
  EXPECT_EQ(host_.InfoLines().front(), A("セーブセットのリストアを開始します"));
  EXPECT_EQ(Read(Out("DATA/RO.TXT")), "hello");
  EXPECT_EQ(Read(Out("DATA/TEXT.LZS")), text);
  EXPECT_EQ(Read(Out("DATA/EMPTY")), "");
  EXPECT_EQ(Read(Out("DATA/SUB/TEXT.DIC")), dictText);
  EXPECT_EQ(Read(Out("DATA/SUB/NOISE.BIN")), binary);
  EXPECT_TRUE(fs::is_directory(Out("DATA/EMPTYDIR")));
  EXPECT_EQ(MtimeSeconds(Out("DATA/RO.TXT")), Seconds(When()));
  EXPECT_EQ(MtimeSeconds(Out("DATA/TEXT.LZS")), Seconds(When(3600)));
  // The mask keeps read-only (0x01) and archive (0x20). Stored 0x21 must give both, 0x00 neither
  // and 0x20 the archive bit alone.
  EXPECT_EQ(GetFileAttributes("R:\\DATA\\RO.TXT") & 0x21u, 0x21u);
  EXPECT_EQ(GetFileAttributes("R:\\DATA\\SUB\\NOISE.BIN") & 0x21u, 0u);
  EXPECT_EQ(GetFileAttributes("R:\\DATA\\TEXT.LZS") & 0x21u, 0x20u);
  // The flag holds for one run: the worker clears it in the job, so a caller that wants it again
  // has to set it again.
  EXPECT_EQ(TheRestoreJob.flags & RJ_NO_WAIT_FIRST_MEDIUM, 0u);
  // Five files, the empty one included; the three directories are not counted.
  EXPECT_EQ(restoreRun_.restored, 5u);
  EXPECT_EQ(ReadBuffered, 0);
  const auto messages = host_.MainMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].message, UM_ENABLECOMMANDS);
  EXPECT_EQ(messages[1].message, UM_RESTOREEND);
  EXPECT_EQ(host_.FieldText(StatDialog::kLoad, 631), "R:\\");
  EXPECT_EQ(host_.FieldText(StatDialog::kLoad, 632), "D:\\SET");
}

TEST_F(RestoreTest, ArchiveFlagSetsTheArchiveAttributeOnEveryRestoredFile) {
  SaveSetBytes set;
  // Stored without the archive bit, so the bit found afterwards can only come from the flag.
  set.Header().Stored("C:\\A.TXT", "a", 0x00).End();
  WriteSet(set);
  TheRestoreJob.flags = RJ_SET_ARCHIVE;
  ASSERT_EQ(Full(), 1);
  EXPECT_EQ(GetFileAttributes("R:\\A.TXT") & 0x20u, 0x20u);
}

// One mapping from a stored name to a host file. The drive of the stored name is dropped and the
// rest hangs below restorePath; RJ_NO_DIRECTORIES keeps only the last part, so C:\DATA\A.TXT under
// R:\OUT becomes OUT/A.TXT.
struct Where {
  const char* restorePath;
  uint32_t flags;
  const char* stored;
  const char* host;  // below out/
};

TEST_F(RestoreTest, DestinationIsTheRestorePathAndTheStoredNameBelowItsDrive) {
  // The first two differ only in the closing backslash of the restore path, which must not change
  // the destination.
  for (const Where& w : {Where{"R:\\OUT", 0, "C:\\DATA\\A.TXT", "OUT/DATA/A.TXT"},
                         Where{"R:\\OUT\\", 0, "C:\\DATA\\A.TXT", "OUT/DATA/A.TXT"},
                         Where{"R:\\OUT", RJ_NO_DIRECTORIES, "C:\\DATA\\A.TXT", "OUT/A.TXT"},
                         Where{"R:\\", 0, "C:\\A.TXT", "A.TXT"}}) {
    SCOPED_TRACE(std::string(w.restorePath) + " " + w.stored);
    // What an earlier case restored would otherwise satisfy the read below.
    fs::remove_all(Out("OUT"));
    fs::remove_all(Out("A.TXT"));
    SaveSetBytes set;
    set.Header().Stored(w.stored, "data").End();
    WriteSet(set);
    std::strcpy(TheRestoreJob.restorePath, w.restorePath);
    TheRestoreJob.flags = w.flags;
    ASSERT_EQ(Full(), 1);
    EXPECT_EQ(Read(Out(w.host)), "data");
    EXPECT_EQ(host_.FieldText(StatDialog::kLoad, 635), "A.TXT");
  }
}

// One entry and the questions it should raise. The attributes are those stored in the set, not
// those of the file already on disk; exists says whether such a file stands there.
struct Confirm {
  const char* what;
  uint32_t flags;
  bool exists;
  uint32_t attributes;
  std::vector<int> answers;
  std::vector<int> asked;  // message numbers, in order
  bool restored;
};

TEST_F(RestoreTest, ConfirmationsAskInTheirOrderAndAnswerAsScripted) {
  // The overwrite question comes before the one about attributes. Of the attribute questions one
  // is asked at most, system first: 0x27 has the system, hidden and read-only bits and all three
  // flags are set, yet only 2051 appears. With RJ_ANSWER_NO no box is shown and the file is
  // skipped.
  const std::vector<Confirm> cases = {
      {"existing, answer No unasked", RJ_ASK_OVERWRITE | RJ_ANSWER_NO, true, 0x20, {}, {}, false},
      {"existing system file: overwrite first", RJ_ASK_OVERWRITE | RJ_ASK_SYSTEM, true, 0x24,
       {IDYES, IDYES}, {2054, 2051}, true},
      {"existing, No", RJ_ASK_OVERWRITE, true, 0x20, {IDNO}, {2054}, false},
      {"system, hidden and read-only: only the system question", RJ_ASK_SYSTEM | RJ_ASK_HIDDEN | RJ_ASK_READONLY,
       false, 0x27, {IDYES}, {2051}, true},
      {"absent at the destination", RJ_ASK_NEW, false, 0x20, {IDYES}, {2120}, true},
      {"absent, answer No unasked", RJ_ASK_NEW | RJ_ANSWER_NO, false, 0x20, {}, {}, false},
      {"hidden, No", RJ_ASK_HIDDEN, false, 0x22, {IDNO}, {2052}, false},
      {"read-only, Yes", RJ_ASK_READONLY, false, 0x21, {IDYES}, {2053}, true},
      {"read-only, not asked about", RJ_ASK_HIDDEN, false, 0x21, {}, {}, true},
  };
  for (const Confirm& c : cases) {
    SCOPED_TRACE(c.what);
    TestHost host;
    fs::remove_all(Out("A.TXT"));
    fs::remove_all(Out("NEXT.TXT"));
    if (c.exists) std::ofstream(Out("A.TXT")) << "old";
    // NEXT.TXT draws no question: it exists only when absence would ask.
    if (c.flags & RJ_ASK_NEW) std::ofstream(Out("NEXT.TXT")) << "old";
    SaveSetBytes set;
    set.Header().Stored("C:\\A.TXT", "new", c.attributes).Stored("C:\\NEXT.TXT", "next", 0x20).End();
    WriteSet(set);
    TheRestoreJob.flags = c.flags;
    for (int a : c.answers) host.QueueBoxAnswer(a);
    // A question beyond the scripted ones gets No, so it shows both as an extra box and as a
    // skipped file.
    host.SetDefaultBoxAnswer(IDNO);
    ASSERT_EQ(Full(), 1);
    std::vector<std::string> asked;
    for (int n : c.asked) {
      char text[512];
      // A box number is its message number plus 2000: 2054 shows message 54.
      std::snprintf(text, sizeof text, msg(n - 2000), "R:\\A.TXT");
      asked.push_back(text);
    }
    EXPECT_EQ(host.BoxTexts(), asked);
    for (const auto& box : host.Boxes()) EXPECT_EQ(box.style, MB_YESNO | MB_ICONQUESTION);
    const Lines lines = host.InfoLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], Result("C:\\A.TXT", c.restored ? 46 : 116));
    EXPECT_EQ(lines[2], Result("C:\\NEXT.TXT", 46));
    std::error_code ec;
    // A restored read-only file gets its write bit back. The error_code form is needed because
    // A.TXT may be absent here, and the other form would throw.
    fs::permissions(Out("A.TXT"), fs::perms::owner_write, fs::perm_options::add, ec);
    // Covers a refused entry with nothing on disk too, where the expected content is empty.
    EXPECT_EQ(Read(Out("A.TXT")), c.restored ? "new" : c.exists ? "old" : "");
  }
  char first[512];
  // The loop took its expected texts from msg() and would follow a changed message; here the
  // wording itself is pinned down.
  std::snprintf(first, sizeof first, msg(54), "R:\\A.TXT");
  EXPECT_EQ(std::string(first), A("R:\\A.TXTは既に存在しています。\nリストアしますか？"));
}

// A mismatch is reported and counted but does not stop the run: the worker still returns 1 and the
// next entry is restored.
TEST_F(RestoreTest, AFlippedDataByteGivesTheMismatchLineForThatFileOnly) {
  FileEntry lzss = Encoded("C:\\D\\L.TXT", Text(20000), 1);
  SaveSetBytes set;
  set.Header().Stored("C:\\D\\A", Noise(70000, 1)).Stored("C:\\D\\B", Noise(70000, 2)).File(lzss).End();
  // Flips one bit 66000 bytes into the 70000 of entry B. It has to happen before WriteSet, which
  // writes the bytes as they are by then.
  set.bytes[set.dataAt[1] + 66000] ^= 0x40;
  // Cutting at byte 30000 spreads the set over two volumes.
  WriteSet(set, {30000});
  ASSERT_EQ(Full(), 1);
  EXPECT_EQ(Body(), (Lines{Result("C:\\D\\A", 46), Result("C:\\D\\B", 45), Result("C:\\D\\L.TXT", 46),
                           A(kCompleted.c_str())}));
  EXPECT_EQ(restoreRun_.mismatches, 1u);
  std::string b = Noise(70000, 2);
  b[66000] ^= 0x40;
  EXPECT_EQ(Read(Out("D/B")), b);  // written as stored
}

TEST_F(RestoreTest, TruncatedVolumeEndsAtTheCancelledMediaRequest) {
  SaveSetBytes set;
  set.Header().Stored("C:\\D\\A", "abc").Stored("C:\\D\\B", Noise(5000, 3)).End();
  // Leaves 1000 of B's 5000 bytes, so the reader runs out inside an entry and asks for volume 2,
  // which does not exist.
  set.bytes.resize(set.dataAt[1] + 1000);
  WriteSet(set);
  ASSERT_EQ(Full(), 2);
  // The volume asked for is named before the stopped line.
  char missing[600];
  std::snprintf(missing, sizeof missing, msg(kMsgVolumeNotOpened), "D:\\SET.002");
  EXPECT_EQ(Body(), (Lines{Result("C:\\D\\A", 46), missing, A(kStopped.c_str())}));
  const auto media = host_.MediaCalls();
  // back() on an empty list would be undefined, so the test ends here in that case.
  ASSERT_FALSE(media.empty());
  EXPECT_EQ(media.back().volumeNumber, 2u);
}

TEST_F(RestoreTest, BadBlockIdStopsWith2042AndTheVolumesPosition) {
  SaveSetBytes set;
  // A block head with an id the reader does not know, placed after a good entry: that entry's line
  // must stay in front of the stopped line.
  set.Header().Stored("C:\\A", "abc").Head(0x4321, 3).End();
  WriteSet(set);
  ASSERT_EQ(Full(), 2);
  // Reads go through the input buffer, so the volume file stands at its end.
  char text[512];
  std::snprintf(text, sizeof text, msg(42), static_cast<long>(set.bytes.size()), 0x4321u);
  EXPECT_EQ(host_.BoxTexts(), std::vector<std::string>{text});
  EXPECT_EQ(Body(), (Lines{Result("C:\\A", 46), A(kStopped.c_str())}));
}

// Nothing after the header is read as an entry, so the stopped line is all that follows the start
// line.
TEST_F(RestoreTest, RejectedHeaderShows2041ThenStops) {
  SaveSetBytes set;
  set.Header(0x01).End();
  WriteSet(set);
  ASSERT_EQ(Full(), 2);
  EXPECT_EQ(host_.BoxTexts(), std::vector<std::string>{msg(41)});
  EXPECT_EQ(Body(), Lines{A(kStopped.c_str())});
}

// A stored name that must not be followed, with the message that refuses it: 137 for a '..' part,
// 138 for a path that leads outside through a link.
struct Hostile {
  std::string stored;
  uint32_t flags;
  int line;  // 137 or 138
};

TEST_F(RestoreTest, NamesLeavingTheRestorePathAreRefusedAndSkipped) {
  fs::create_directories(Out("INNER"));
  // The link stands inside the restore path and points out of it, so C:\LINK\ESC.TXT has no '..'
  // and still would land in tmp/.
  fs::create_directory_symlink(root_ / "tmp", Out("INNER/LINK"));
  // Forward slashes separate parts as well, and '..' is refused as the last part even when
  // directories are dropped. In code page 932 the character 表 ends in the byte 0x5C, the code of
  // the backslash, so names have to be split by character and not by byte.
  const std::vector<Hostile> cases = {
      {"C:\\..\\ESC.TXT", 0, 137},
      {"C:\\A\\..\\..\\ESC.TXT", 0, 137},
      {"C:\\A/../../ESC.TXT", 0, 137},
      {"C:\\X\\..", RJ_NO_DIRECTORIES, 137},
      {A("C:\\表\\..\\..\\ESC.TXT"), 0, 137},
      {"C:\\LINK\\ESC.TXT", 0, 138},
      {"C:\\LINK\\DEEP\\ESC.TXT", RJ_MAKE_DIRECTORIES, 138},
  };
  for (const Hostile& h : cases) {
    SCOPED_TRACE(h.stored);
    host_.ClearRecords();
    SaveSetBytes set;
    // The harmless second entry shows that a refusal skips one file and the run goes on.
    set.Header().Stored(h.stored, "evil").Stored(A("C:\\表.TXT"), "fine").End();
    WriteSet(set);
    std::strcpy(TheRestoreJob.restorePath, "R:\\INNER");
    TheRestoreJob.flags = h.flags;
    ASSERT_EQ(Full(), 1);
    char refusal[600];
    std::snprintf(refusal, sizeof refusal, msg(h.line), h.stored.c_str());
    EXPECT_EQ(Body(), (Lines{refusal, Result(h.stored, 116), Result(A("C:\\表.TXT"), 46),
                             A(kCompleted.c_str())}));
    EXPECT_EQ(Read(Out("INNER/表.TXT")), "fine");
    EXPECT_EQ(restoreRun_.skipped, 1u);
  }
  // Where the refused files would have landed: one step above INNER is out/, two steps is root_,
  // and the link leads to tmp/.
  EXPECT_FALSE(fs::exists(root_ / "ESC.TXT"));
  EXPECT_FALSE(fs::exists(Out("ESC.TXT")));
  EXPECT_FALSE(fs::exists(root_ / "tmp" / "ESC.TXT"));
  EXPECT_FALSE(fs::exists(root_ / "tmp" / "DEEP"));
  char refusal[600];
  std::snprintf(refusal, sizeof refusal, msg(137), "C:\\..\\ESC.TXT");
  EXPECT_EQ(std::string(refusal), A("C:\\..\\ESC.TXT は名前に '..' を含むためリストアされません"));
}

// A refused directory gets its refusal line alone, without the skipped line a file gets, and the
// run still completes with 1.
TEST_F(RestoreTest, ARefusedDirectoryIsNamedAndNotCreated) {
  fs::create_directory_symlink(root_ / "tmp", Out("LINK"));
  SaveSetBytes set;
  set.Header().Dir("C:\\..\\UP").Dir("C:\\LINK\\MADE").Dir("C:\\OK").End();
  WriteSet(set);
  TheRestoreJob.flags = RJ_MAKE_DIRECTORIES;
  ASSERT_EQ(Full(), 1);
  char dotdot[600], outside[600];
  std::snprintf(dotdot, sizeof dotdot, msg(137), "C:\\..\\UP");
  std::snprintf(outside, sizeof outside, msg(138), "C:\\LINK\\MADE");
  EXPECT_EQ(Body(), (Lines{dotdot, outside, "[R:\\OK]", A(kCompleted.c_str())}));
  EXPECT_FALSE(fs::exists(root_ / "UP"));
  EXPECT_FALSE(fs::exists(root_ / "tmp" / "MADE"));
}

TEST_F(RestoreTest, ASymbolicLinkAtTheDestinationIsReplacedNotWrittenThrough) {
  // The new file is unnamed until it takes its name, or (on a file system
  // without unnamed files) written under a temporary name: either way the
  // link is replaced, whatever it points to.
  for (bool unnamed : {true, false}) {
    // A link to a file, to nothing and to a directory: the file must keep its content, the missing
    // name must not be created and the directory must stay empty.
    for (const char* target : {"target", "missing", "dir"}) {
      SCOPED_TRACE(std::string(unnamed ? "unnamed, " : "named, ") + target);
      SetUnnamedFilesForTesting(unnamed);
      fs::remove_all(root_ / "tmp");
      fs::create_directories(root_ / "tmp" / "dir");
      // Removes the link left from the round before, not what it points to.
      fs::remove(Out("T.TXT"));
      std::ofstream(root_ / "tmp" / "target") << "keep";
      fs::create_symlink(root_ / "tmp" / target, Out("T.TXT"));
      // The entry is not read-only, so setting its attributes through the link would give the
      // target its write bit back. The missing bit is checked after the run.
      fs::permissions(root_ / "tmp" / "target", fs::perms::owner_write, fs::perm_options::remove);
      SaveSetBytes set;
      set.Header().Stored("C:\\T.TXT", "restored", 0x20).End();
      WriteSet(set);
      ASSERT_EQ(Full(), 1);
      EXPECT_FALSE(fs::is_symlink(Out("T.TXT")));
      EXPECT_EQ(Read(Out("T.TXT")), "restored");
      EXPECT_EQ(Read(root_ / "tmp" / "target"), "keep");
      EXPECT_FALSE(fs::exists(root_ / "tmp" / "missing"));
      EXPECT_TRUE(fs::is_empty(root_ / "tmp" / "dir"));
      // Its attributes were not touched through the link either.
      EXPECT_EQ(fs::status(root_ / "tmp" / "target").permissions() & fs::perms::owner_write, fs::perms::none);
      fs::permissions(root_ / "tmp" / "target", fs::perms::owner_write, fs::perm_options::add);
    }
  }
  // The switch outlives the test, so it is put back for those that follow.
  SetUnnamedFilesForTesting(true);
}

// Both names share one file at first. Writing into it would change tmp/outside too; the count of 1
// shows that H.TXT is now a file of its own.
TEST_F(RestoreTest, AHardLinkAtTheDestinationLosesItsNameAndKeepsItsContent) {
  std::ofstream(root_ / "tmp" / "outside") << "keep";
  fs::create_hard_link(root_ / "tmp" / "outside", Out("H.TXT"));
  SaveSetBytes set;
  set.Header().Stored("C:\\H.TXT", "restored", 0x20).End();
  WriteSet(set);
  ASSERT_EQ(Full(), 1);
  EXPECT_EQ(Read(Out("H.TXT")), "restored");
  EXPECT_EQ(Read(root_ / "tmp" / "outside"), "keep");
  EXPECT_EQ(fs::hard_link_count(Out("H.TXT")), 1u);
}

TEST_F(RestoreTest, DriveRootDirectoryIsTheRestorePathItself) {
  SaveSetBytes set;
  // "C:" has nothing below the drive, so the line shows the restore path with a closing backslash
  // and the directory made is NEW itself.
  set.Header().Dir("C:").Stored("C:\\A", "a").End();
  WriteSet(set);
  std::strcpy(TheRestoreJob.restorePath, "R:\\NEW");
  TheRestoreJob.flags = RJ_MAKE_DIRECTORIES;
  ASSERT_EQ(Full(), 1);
  EXPECT_EQ(Body(), (Lines{"[R:\\NEW\\]", Result("C:\\A", 46), A(kCompleted.c_str())}));
  EXPECT_TRUE(fs::is_directory(Out("NEW")));
  host_.ClearRecords();
  // Runs the same set again. With RJ_NO_DIRECTORIES added the directory line is gone, although
  // RJ_MAKE_DIRECTORIES is still set.
  TheRestoreJob.flags = RJ_MAKE_DIRECTORIES | RJ_NO_DIRECTORIES;
  ASSERT_EQ(Full(), 1);
  EXPECT_EQ(Body(), (Lines{Result("C:\\A", 46), A(kCompleted.c_str())}));
}

TEST_F(RestoreTest, ADestinationOf259CharactersIsRestoredOneOf260EndsTheRun) {
  // Gives exactly n characters: 120 + 1 + (n - 121). n must be at least 121, or the unsigned
  // subtraction wraps.
  auto remainder = [](size_t n) { return std::string(120, 'a') + "\\" + std::string(n - 121, 'b'); };
  std::strcpy(TheRestoreJob.restorePath, "R:\\O");
  SaveSetBytes ok;
  ok.Header().Stored("C:\\" + remainder(254), "x").End();  // R:\O\ + 254 = 259
  WriteSet(ok);
  ASSERT_EQ(Full(), 1);
  EXPECT_EQ(Read(Out("O/" + std::string(120, 'a') + "/" + std::string(133, 'b'))), "x");
  host_.ClearRecords();
  SaveSetBytes tooLong;
  tooLong.Header().Stored("C:\\" + remainder(255), "x").Stored("C:\\AFTER", "y").End();
  WriteSet(tooLong);
  ASSERT_EQ(Full(), 2);
  EXPECT_EQ(Body(), (Lines{msg(56), A(kStopped.c_str())}));
  EXPECT_FALSE(fs::exists(Out("O/AFTER")));
}

TEST_F(RestoreTest, UncreatableDestinationFailsOrIsSkippedWithFlag0x80) {
  fs::create_directories(Out("A.TXT"));  // a directory where the file goes
  SaveSetBytes set;
  set.Header().Stored("C:\\A.TXT", "a").Stored("C:\\B.TXT", "b").End();
  WriteSet(set);
  ASSERT_EQ(Full(), 2);
  EXPECT_EQ(Body(), (Lines{"R:\\A.TXT -> " + std::string(msg(55)), A(kStopped.c_str())}));
  host_.ClearRecords();
  // The same set again: with this flag the entry is skipped and B.TXT is reached, where the first
  // run stopped at A.TXT.
  TheRestoreJob.flags = RJ_SKIP_UNCREATABLE;
  ASSERT_EQ(Full(), 1);
  EXPECT_EQ(Body(), (Lines{Result("C:\\A.TXT", 116), Result("C:\\B.TXT", 46), A(kCompleted.c_str())}));
  // The directory stays as it was, and nothing of the new file is left.
  EXPECT_TRUE(fs::is_empty(Out("A.TXT")));
  for (const auto& e : fs::directory_iterator(Out("")))
    EXPECT_EQ(e.path().filename().string().find(".TLBX"), std::string::npos) << e.path();
  // The directory is found before any data are read or written: a disk
  // that would fail the write changes nothing of what is said.
  host_.ClearRecords();
  TheRestoreJob.flags = 0;
  AddFileFaultForTesting({FileOperation::kWrite, 1, ENOSPC, "/out/", true});
  ASSERT_EQ(Full(), 2);
  // Cleared before the checks, so that the fault does not reach later tests.
  ClearFileFaultsForTesting();
  EXPECT_EQ(Body(), (Lines{"R:\\A.TXT -> " + std::string(msg(55)), A(kStopped.c_str())}));
}

// Entries may claim sizes their data never give: the tally counts what
// reached the disk, on one thread and on many.
TEST_F(RestoreTest, TheTallyCountsBytesWrittenNotSizesClaimed) {
  const std::string text = Text(40000);
  FileEntry stored;
  stored.name = "C:\\D\\S.BIN";
  const std::string noise = Noise(3000, 9);
  stored.data.assign(noise.begin(), noise.end());
  // Claims 4000000000 bytes but carries 3000. The claim still fits the 32-bit field, whose largest
  // value is 4294967295.
  stored.size = 4000000000u;
  FileEntry lzss = Encoded("C:\\D\\L.TXT", text, 1);
  lzss.size = 3900000000u;
  FileEntry honest = Encoded("C:\\D\\H.TXT", text, 2);
  SaveSetBytes set;
  set.Header().Dir("C:\\D").File(stored).File(lzss).File(honest).End();
  WriteSet(set);
  for (int threads : {1, 0}) {
    SCOPED_TRACE(threads);
    const ScopedThreads scoped(threads, restoreRun_);
    fs::remove_all(root_ / "out");
    fs::create_directories(root_ / "out");
    // Rebuilt inside the scope of ScopedThreads, so that the last field takes the thread count in
    // force for this round and the counters start at 0.
    restoreRun_ = RestoreRunRecord{nullptr, &TheRestoreJob, 0, 0, 0, RunThreadCount()};
    TheRestoreJob.flags = RJ_NO_WAIT_FIRST_MEDIUM;
    // The result is left unchecked: with false sizes in the set only the tally against the disk
    // matters here.
    Full();
    int64_t onDisk = 0;
    for (const char* name : {"D/S.BIN", "D/L.TXT", "D/H.TXT"}) {
      // A file that was not kept adds nothing.
      if (fs::exists(Out(name))) onDisk += static_cast<int64_t>(fs::file_size(Out(name)));
    }
    EXPECT_EQ(Read(Out("D/H.TXT")), text);
    // At least 3000 + 40000 bytes must be there; without this, a run that wrote nothing could pass
    // with zeros on both sides.
    EXPECT_GE(onDisk, static_cast<int64_t>(noise.size() + text.size()));
    EXPECT_EQ(TheRunTally.bytesWritten, onDisk);
    EXPECT_EQ(TheRunTally.bytesOriginal, onDisk);
    // Counts the data as they lie in the set, packed for two of the entries, and not what they
    // unpack to.
    EXPECT_EQ(TheRunTally.bytesStored, static_cast<int64_t>(noise.size() + lzss.data.size() + honest.data.size()));
  }
}

TEST_F(RestoreTest, StopQuestionYesEndsTheRunNoGoesOn) {
  for (int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer == IDYES ? "yes" : "no");
    TestHost host;
    // A global that the round answered with Yes may leave set, which would reach into the next
    // run.
    LoadAbortRequest = 0;
    SaveSetBytes set;
    set.Header().Stored("C:\\BIG", Noise(200000, 5)).Stored("C:\\SMALL", "s").End();
    WriteSet(set);
    // Queued before Full(), because the question comes up in the middle of the run.
    host.QueueBoxAnswer(answer);
    // Raised at the copy's first progress call: asked before the first piece.
    host.RaiseAbortAt(StatDialog::kLoad, 1, TestHost::Call::kStatProgress);
    ASSERT_EQ(Full(), answer == IDYES ? 2 : 1);
    EXPECT_EQ(host.CountBoxes(2111), 1);
    const Lines lines = host.InfoLines();
    if (answer == IDYES) {
      // Stopped before the first piece, BIG gets no line at all.
      EXPECT_EQ(lines, (Lines{A("セーブセットのリストアを開始します"), A(kStopped.c_str())}));
    } else {
      EXPECT_EQ(lines[1], Result("C:\\BIG", 46));
      EXPECT_EQ(Read(Out("BIG")), Noise(200000, 5));
      // After No the request must be withdrawn, or the next check would ask again.
      EXPECT_EQ(LoadAbortRequest.load(), 0);
      bool enabled = false;
      // Looks for one call that enables the load window's cancel button again; other calls may
      // stand around it.
      for (auto [which, flag] : host.EnableCancelCalls()) enabled |= which == StatDialog::kLoad && flag == 1;
      EXPECT_TRUE(enabled);
    }
  }
}

}  // namespace
}  // namespace reader_test
