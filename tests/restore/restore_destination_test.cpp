// Where restored bytes may go: a directory swapped for a link between two
// entries, what stands at the destination (a setuid file, an old file when
// the entry stops), the volumes of the set being read, names of the other
// code page and names whose last byte is a trail byte 0x5C.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "restore/restore_run.h"
#include "shell/message_ids.h"
#include "tests/inspect/reader_fixture.h"

namespace reader_test {
namespace {

using Lines = std::vector<std::string>;

std::string Result(const std::string& name, int n) { return name + A(" → ") + msg(n); }
std::string Line(MessageId n, const std::string& name) {
  char text[1024];
  std::snprintf(text, sizeof text, msg(n), name.c_str());
  return text;
}
const char* kCompletedUtf8 = "処理は正常に終了しました";
const char* kStoppedUtf8 = "ユーザー要求またはエラーなどの理由で処理は中止されました";

std::string Noise(size_t n) {
  std::string s(n, 0);
  uint32_t seed = 11;
  for (auto& c : s) {
    seed = seed * 1103515245 + 12345;
    c = static_cast<char>(seed >> 23);
  }
  return s;
}

mode_t ProcessUmask() {
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

class RestoreDestinationTest : public ReaderTest {
 protected:
  int Full() { return FullRestoreWorker(&restoreRun_); }
  Lines Body() const {
    Lines lines = host_.InfoLines();
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }
  size_t EntriesIn(const fs::path& dir) const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }
};

TEST_F(RestoreDestinationTest, ADirectorySwappedForALinkBetweenTwoEntriesIsNotWrittenThrough) {
  struct Swap {
    const char* swapped;  // below out/, replaced by a link to tmp/ after the first entry
    const char* first;
    const char* later;
  };
  for (const Swap& c : {Swap{"D", "C:\\D\\A.TXT", "C:\\D\\B.TXT"},
                        Swap{"D/SUB", "C:\\D\\SUB\\A.TXT", "C:\\D\\SUB\\B.TXT"}}) {
    // Between two entries: the second's walk follows the first's line
    // only when one thread restores them.
    const ScopedThreads oneThread(1, restoreRun_);
    SCOPED_TRACE(c.swapped);
    TestHost host;
    fs::remove_all(Out("D"));
    fs::remove_all(root_ / "moved");
    SaveSetBytes set;
    set.Header().Stored(c.first, "first").Stored(c.later, "later").Stored("C:\\AFTER.TXT", "after").End();
    WriteSet(set);
    const fs::path swapped = Out(c.swapped);
    host.OnInfoLine([&](const std::string& line) {
      if (line != Result(c.first, 46)) return;
      fs::rename(swapped, root_ / "moved");
      fs::create_directory_symlink(root_ / "tmp", swapped);
    });
    ASSERT_EQ(Full(), 1);
    const Lines lines = host.InfoLines();
    EXPECT_EQ(Lines(lines.begin() + 1, lines.end()),
              (Lines{Result(c.first, 46), Line(kMsgRestoreOutside, c.later), Result(c.later, 116), Result("C:\\AFTER.TXT", 46),
                     A(kCompletedUtf8)}));
    EXPECT_EQ(EntriesIn(root_ / "tmp"), 0u);
    EXPECT_EQ(Read(root_ / "moved" / "A.TXT"), "first");
    EXPECT_EQ(Read(Out("AFTER.TXT")), "after");
  }
}

// The one walk before the question serves the write only when nothing
// waited: what changed while the overwrite question was open is seen.
TEST_F(RestoreDestinationTest, ADirectorySwappedForALinkWhileTheQuestionWaitsIsNotWrittenThrough) {
  TestHost host;
  fs::remove_all(Out("D"));
  fs::remove_all(root_ / "moved");
  fs::create_directories(Out("D"));
  PutHostFile("out/D/A.TXT", "old");
  SaveSetBytes set;
  set.Header().Stored("C:\\D\\A.TXT", "new").Stored("C:\\AFTER.TXT", "after").End();
  WriteSet(set);
  TheRestoreJob.flags |= RJ_ASK_OVERWRITE;
  host.OnBox([&](const std::string&) {
    if (fs::is_symlink(Out("D"))) return;
    fs::rename(Out("D"), root_ / "moved");
    fs::create_directory_symlink(root_ / "tmp", Out("D"));
  });
  ASSERT_EQ(Full(), 1);
  const Lines lines = host.InfoLines();
  EXPECT_EQ(Lines(lines.begin() + 1, lines.end()),
            (Lines{Line(kMsgRestoreOutside, "C:\\D\\A.TXT"), Result("C:\\D\\A.TXT", 116),
                   Result("C:\\AFTER.TXT", 46), A(kCompletedUtf8)}));
  EXPECT_EQ(host.BoxTexts().size(), 1u);
  EXPECT_EQ(EntriesIn(root_ / "tmp"), 0u);
  EXPECT_EQ(Read(root_ / "moved" / "A.TXT"), "old");
}

TEST_F(RestoreDestinationTest, TheRestoredFileReplacesWhatStoodThereWithAnOrdinaryMode) {
  const mode_t mask = ProcessUmask();
  struct Case {
    const char* what;
    mode_t before;  // of the file standing at the destination
    uint32_t attributes;
    mode_t after;
  };
  for (const Case& c : {Case{"setuid and setgid program", 06755, 0x20, 0666 & ~mask},
                        Case{"sticky, world-writable", 01777, 0x20, 0666 & ~mask},
                        Case{"read-only entry over a private file", 0600, 0x21, 0444 & ~mask}}) {
    SCOPED_TRACE(c.what);
    PutHostFile("out/P.BIN", "old program");
    ASSERT_EQ(chmod(Out("P.BIN").c_str(), c.before), 0);
    struct stat old {};
    ASSERT_EQ(stat(Out("P.BIN").c_str(), &old), 0);
    SaveSetBytes set;
    set.Header().Stored("C:\\P.BIN", "restored bytes", c.attributes).End();
    WriteSet(set);
    ASSERT_EQ(Full(), 1);
    struct stat now {};
    ASSERT_EQ(stat(Out("P.BIN").c_str(), &now), 0);
    EXPECT_EQ(now.st_mode & 07777, c.after);
    EXPECT_NE(now.st_ino, old.st_ino);  // a new file, not the old one truncated
    EXPECT_EQ(Read(Out("P.BIN")), "restored bytes");
    EXPECT_EQ(EntriesIn(root_ / "out"), 1u);
    chmod(Out("P.BIN").c_str(), 0600);
  }
}

TEST_F(RestoreDestinationTest, AStoppedEntryLeavesTheOldFileWholeAndNothingBesideIt) {
  PutHostFile("out/BIG", "the old content");
  SaveSetBytes set;
  set.Header().Stored("C:\\BIG", std::string(300000, 'n')).End();
  WriteSet(set);
  host_.QueueBoxAnswer(IDYES);
  // Raised at the copy's second progress call: stopped after one piece.
  host_.RaiseAbortAt(StatDialog::kLoad, 2, TestHost::Call::kStatProgress);
  ASSERT_EQ(Full(), 2);
  EXPECT_EQ(host_.CountBoxes(2111), 1);
  EXPECT_EQ(Read(Out("BIG")), "the old content");
  EXPECT_EQ(EntriesIn(root_ / "out"), 1u);
}

TEST_F(RestoreDestinationTest, AFlatRestoreIntoTheMediaFolderNeverReplacesAVolumeOfTheSet) {
  SaveSetBytes set;
  set.Header().Stored("C:\\X\\SET.002", "evil").Stored("C:\\X\\SET.TXT", "fine");
  set.Stored("C:\\X\\BIG", Noise(6000)).End();
  WriteSet(set, {set.dataAt[2] + 1000});
  const std::string volume2 = Read(Sets("SET.002"));
  std::strcpy(TheRestoreJob.restorePath, "D:\\");
  TheRestoreJob.flags = RJ_NO_DIRECTORIES;
  ASSERT_EQ(Full(), 1);
  EXPECT_EQ(Body(), (Lines{Line(kMsgRestoreOwnVolume, "C:\\X\\SET.002"), Result("C:\\X\\SET.002", 116), Result("C:\\X\\SET.TXT", 46),
                           Result("C:\\X\\BIG", 46), A(kCompletedUtf8)}));
  EXPECT_EQ(Read(Sets("SET.002")), volume2);
  EXPECT_EQ(Read(Sets("BIG")), Noise(6000));
  EXPECT_EQ(Read(Sets("SET.TXT")), "fine");
}

TEST_F(RestoreDestinationTest, NamesOfTheOtherCodePageAreSkippedWithALineAndTheRunGoesOn) {
  // Names as a set written under code page 932 holds them; 表 and ソ end
  // in the byte 0x5C.
  const std::string list = A("C:\\一覧表"), hyou = A("C:\\一覧表\\能.TXT"), so = A("C:\\ソ");
  const std::string japanese = A("C:\\日本.TXT");
  SaveSetBytes set;
  set.Header().Dir(list).Stored(hyou, "a").Stored("C:\\PLAIN.TXT", "plain").Stored(so, "b");
  set.Stored(japanese, "c").End();
  WriteSet(set);
  SetCodePage(65001);
  TheRestoreJob.flags = RJ_MAKE_DIRECTORIES;
  const int result = Full();
  const Lines body = Body();
  SetCodePage(932);
  ASSERT_EQ(result, 1);
  SetCodePage(65001);
  const Lines expected = {Line(kMsgRestoreNameInvalid, list), Line(kMsgRestoreNameInvalid, hyou), Result(hyou, 116), Result("C:\\PLAIN.TXT", 46),
                          Line(kMsgRestoreNameInvalid, so), Result(so, 116), Line(kMsgRestoreNameInvalid, japanese), Result(japanese, 116),
                          kCompletedUtf8};
  SetCodePage(932);
  EXPECT_EQ(body, expected);
  EXPECT_EQ(Read(Out("PLAIN.TXT")), "plain");
  EXPECT_EQ(EntriesIn(root_ / "out"), 1u);
}

TEST_F(RestoreDestinationTest, NamesEndingInATrailByte5CAreRestoredUnderTheirDirectories) {
  struct Case {
    const char* restorePath;  // UTF-8
    uint32_t flags;
    const char* stored;
    const char* host;  // below out/
    const char* directoryLine;  // "" when the set's directory block writes none
  };
  const Case cases[] = {
      {"R:\\一覧表", RJ_MAKE_DIRECTORIES, "C:\\能\\予.TXT", "一覧表/能/予.TXT", "[R:\\一覧表\\能]"},
      {"R:\\一覧表\\", 0, "C:\\十\\ソ", "一覧表/十/ソ", ""},
      {"R:\\一覧表", RJ_NO_DIRECTORIES, "C:\\能\\表", "一覧表/表", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    host_.ClearRecords();
    fs::remove_all(Out("一覧表"));
    const std::string stored = A(c.stored);
    const std::string directory = stored.substr(0, FindLastChar(stored.c_str(), '\\') - stored.c_str());
    SaveSetBytes set;
    set.Header().Dir(directory).Stored(stored, "data").End();
    WriteSet(set);
    std::strcpy(TheRestoreJob.restorePath, A(c.restorePath).c_str());
    TheRestoreJob.flags = c.flags;
    ASSERT_EQ(Full(), 1);
    Lines expected;
    if (*c.directoryLine) expected.push_back(A(c.directoryLine));
    expected.push_back(Result(stored, 46));
    expected.push_back(A(kCompletedUtf8));
    EXPECT_EQ(Body(), expected);
    EXPECT_EQ(Read(Out(c.host)), "data");
  }
}

TEST_F(RestoreDestinationTest, AFailedExpansionNamesTheFile) {
  FileEntry broken;
  broken.name = "C:\\BROKEN.DIC";
  broken.method = 2;
  broken.size = 5000;
  broken.data = {0xFF, 0xFF, 0xFF, 0xFF};  // the store ends long before the size is reached
  SaveSetBytes set;
  set.Header().File(broken).Stored("C:\\AFTER", "after").End();
  WriteSet(set);
  PutHostFile("out/BROKEN.DIC", "old");
  ASSERT_EQ(Full(), 2);
  EXPECT_EQ(Body(), (Lines{Line(kMsgRestoreExpandFailed, "C:\\BROKEN.DIC"), A(kStoppedUtf8)}));
  EXPECT_EQ(Read(Out("BROKEN.DIC")), "old");
  EXPECT_EQ(EntriesIn(root_ / "out"), 1u);
}

TEST_F(RestoreDestinationTest, AStoredTimeNear2To63SetsTheNearestTimeTheFileSystemHolds) {
  // What the file system makes of the latest time asked for, read back from a probe file.
  const int64_t farSeconds = static_cast<int64_t>(0x7FFFFFFFFFFFFFFFull / 10000000) - 11644473600;
  PutHostFile("out/PROBE", "");
  struct timespec times[2] = {{farSeconds, 0}, {farSeconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Out("PROBE").c_str(), times, 0), 0);
  struct stat probe {};
  ASSERT_EQ(stat(Out("PROBE").c_str(), &probe), 0);
  fs::remove(Out("PROBE"));

  FileEntry far;
  far.name = "C:\\FAR.TXT";
  far.size = 3;
  far.method = 0;
  far.data = {'f', 'a', 'r'};
  far.lastWrite = 0x7FFFFFFFFFFFFFFFull;
  SaveSetBytes set;
  set.Header().File(far).End();
  WriteSet(set);
  ASSERT_EQ(Full(), 1);
  struct stat st {};
  ASSERT_EQ(stat(Out("FAR.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, probe.st_mtim.tv_sec);
  EXPECT_GT(st.st_mtim.tv_sec, 4102444800);  // later than 2100, not wrapped to 1601 or 1970
}

}  // namespace
}  // namespace reader_test

namespace reader_test {
namespace {

// The archive state's records of the restored files, by inode: their kind
// (1 cleared) and the path each was recorded under.
std::map<uint64_t, std::pair<int, std::string>> ArchiveRecords() {
  const std::string file = std::string(std::getenv("TALLYBOX_HOME")) + "/archive.state";
  std::ifstream in(file, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto le = [&](size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
  };
  std::map<uint64_t, std::pair<int, std::string>> records;
  for (size_t at = 16; at + 35 <= b.size();) {
    const size_t length = le(at + 33, 2);
    records[le(at + 9, 8)] = {static_cast<uint8_t>(b[at]), b.substr(at + 35, length)};
    at += 35 + length;
  }
  return records;
}

// A restored file without the archive bit is recorded under its own name,
// not the temporary name it was written under: a later rewrite of the
// state drops records whose path names no file, which would set the bit
// of every restored file again.
TEST_F(RestoreDestinationTest, ARestoredFileWithoutTheArchiveBitIsRecordedUnderItsOwnName) {
  for (int threads : {1, 0}) {
    SCOPED_TRACE(threads);
    const ScopedThreads scoped(threads, restoreRun_);
    fs::remove_all(Out("D"));
    SaveSetBytes set;
    set.Header().Stored("C:\\D\\PLAIN.TXT", "plain", 0x00).Stored("C:\\D\\RO.TXT", "read-only", 0x01).End();
    WriteSet(set);
    ASSERT_EQ(Full(), 1);
    ASSERT_TRUE(FlushArchiveState());
    const auto records = ArchiveRecords();
    for (const char* name : {"D/PLAIN.TXT", "D/RO.TXT"}) {
      struct stat st {};
      ASSERT_EQ(stat(Out(name).c_str(), &st), 0);
      const auto it = records.find(static_cast<uint64_t>(st.st_ino));
      ASSERT_NE(it, records.end()) << name;
      EXPECT_EQ(it->second.first, 1) << name;
      EXPECT_EQ(it->second.second, Out(name).string()) << name;
    }
  }
}

}  // namespace
}  // namespace reader_test
