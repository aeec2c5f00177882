// A backup on several threads against the same backup on one: the save
// set's bytes, the index list, every line, box, field, progress call and
// media request, and the archive bits must be the same, whatever the codec,
// the tree, the volume cuts and the failures on the way.
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "backup/backup_command.h"
#include "backup/backup_run.h"
#include "backup/entry_pipeline.h"
#include "backup/packed_entry.h"
#include "compression/thread_budget_core.h"
#include "backup_fixture.h"
#include "platform/archive_state.h"
#include "platform/file_faults.h"
#include "savesets/media_dialog.h"
#include "shell/stat_fields.h"
#include "tests/support/test_host.h"

namespace backup_test {
namespace {

constexpr uint32_t kLimit = 4096;  // the in-memory limit in these tests

struct RunRecord {
  int result = 0;
  std::vector<std::vector<uint8_t>> volumes;
  std::vector<std::string> index;
  std::vector<std::string> lines;
  std::vector<std::string> boxes;
  std::vector<std::string> fields;
  std::vector<std::string> progress;
  std::vector<std::string> media;
  std::vector<std::string> archiveSet;  // files whose archive bit is still set
};

// What differs between two runs, "" when nothing does. `everything` false:
// only the save set, the index list, the lines and the boxes (a stop is
// asked where the run thread happens to be, so fields and progress before
// it may differ).
std::string Difference(const RunRecord& a, const RunRecord& b, bool everything) {
  auto first = [](const std::vector<std::string>& x, const std::vector<std::string>& y) {
    for (size_t i = 0; i < x.size() || i < y.size(); ++i) {
      const std::string l = i < x.size() ? x[i] : "(none)";
      const std::string r = i < y.size() ? y[i] : "(none)";
      if (l != r) return "at " + std::to_string(i) + ": " + l + " | " + r;
    }
    return std::string();
  };
  if (a.result != b.result) return "result " + std::to_string(a.result) + " | " + std::to_string(b.result);
  if (a.volumes != b.volumes) {
    for (size_t k = 0; k < a.volumes.size() && k < b.volumes.size(); ++k) {
      const auto& x = a.volumes[k];
      const auto& y = b.volumes[k];
      for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
        if (x[i] != y[i]) {
          std::string around(reinterpret_cast<const char*>(x.data()) + (i > 60 ? i - 60 : 0), i > 60 ? 60 : i);
          return "volume " + std::to_string(k + 1) + " byte " + std::to_string(i) + " after: " + around;
        }
      }
    }
    return "volume bytes (count or length)";
  }
  if (std::string d = first(a.index, b.index); !d.empty()) return "index " + d;
  if (std::string d = first(a.lines, b.lines); !d.empty()) return "lines " + d;
  if (std::string d = first(a.boxes, b.boxes); !d.empty()) return "boxes " + d;
  if (std::string d = first(a.archiveSet, b.archiveSet); !d.empty()) return "archive bits " + d;
  if (!everything) return "";
  if (std::string d = first(a.fields, b.fields); !d.empty()) return "fields " + d;
  if (std::string d = first(a.progress, b.progress); !d.empty()) return "progress " + d;
  if (std::string d = first(a.media, b.media); !d.empty()) return "media " + d;
  return "";
}

// One way of running the job: what to set up, what to change between the
// listing and the run, and what the user does.
struct Scenario {
  uint32_t flags = 0;             // job flags added
  uint32_t cleared = 0;           // job flags taken away
  uint64_t volumeSize = 0;        // 0: one volume
  int continues = 400;            // media requests answered with Continue
  std::string openFails;          // files whose opens fail
  std::string readFails;          // files whose reads fail, from the readFailsFrom-th on
  int readFailsFrom = 1;
  bool changeAfterListing = false;
  bool append = false;
  int stopAtLine = 0;             // Cancel after this information line, answered Yes
};

class BackupPipelineTest : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    SetInMemoryLimitForTesting(kLimit);
    IndexListAutoGen = 1;
    BuildTree();
    ASSERT_EQ(mkfifo(Src("pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink("a.txt", Src("link.txt").c_str()), 0);
  }
  void TearDown() override {
    SetInMemoryLimitForTesting(0);
    ClearFileFaultsForTesting();
    BackupTest::TearDown();
  }

  // The files, written in place (the same inodes and birth times each
  // time) and given the same times, so that every run lists the same.
  void BuildTree() {
    files_.clear();
    auto put = [&](const std::string& name, const std::string& bytes) {
      Put(name, bytes);
      files_.push_back(name);
    };
    // Fills the first volume, so that the small entries behind it meet
    // the cut.
    if (filler_) put("0fill.bin", Noise(131000, 9));
    if (!filler_) fs::remove(Src("0fill.bin"));
    put("a.txt", Text(5000));
    put("empty", "");
    put("three", "abc");
    put("shrinks.txt", Text(3000));
    put("grows.txt", Text(2000));
    put("locked.txt", Text(700));
    put("sub/at-limit.txt", Text(kLimit));
    put("sub/past-limit.txt", Text(kLimit + 1));
    put("sub/noise.bin", Noise(6000, 3));
    put("sub/deeper/big.txt", Text(5 * kLimit + 17));
    put("sub/deeper/big-shrinks.txt", Text(3 * kLimit));
    // Beyond what the workers take whole for LZSS, and for both codecs.
    put("sub/deeper/bigger-shrinks.txt", Text(9 * kLimit));
    put("sub/deeper/huge.txt", Text(70 * kLimit + 3));
    put("sub/deeper/z", Text(100));
    // Spooled by the workers: compressed, not worth compressing, compressed.
    put("large/l0.txt", Text(12 * kLimit));
    put("large/l1.bin", Noise(10 * kLimit, 5));
    put("large/l2.txt", Text(20 * kLimit + 9) + Noise(300, 2));
    // Large enough for the chunked LZSS encoder on every core (above its
    // smallest chunk), so that two of them share the threads at once.
    if (chunked_) {
      put("large/c0.txt", Text((4u << 20) + 4099) + Noise(70000, 4));
      put("large/c1.txt", Noise(5000, 6) + Text((5u << 20) + 1));
      put("large/c2.txt", Text((4u << 20) + 300000));
    } else {
      for (const char* name : {"large/c0.txt", "large/c1.txt", "large/c2.txt"}) fs::remove(Src(name));
    }
    for (int i = 0; i < 40; ++i) put("many/f" + std::to_string(i), Text(40 + i * 53) + Noise(i * 7, i));
    const auto write = fs::file_time_type(std::chrono::hours(450000));
    for (const std::string& f : files_) fs::last_write_time(Src(f), write);
    // Read times after the write time and recent: reading does not move them.
    const timespec recent[2] = {{readTime_, 0}, {0, UTIME_OMIT}};
    for (const std::string& f : files_) utimensat(AT_FDCWD, Src(f).c_str(), recent, 0);
  }

  void ChangeAfterListing() {
    Put("shrinks.txt", Text(1000));
    Put("grows.txt", Text(2600));
    Put("sub/deeper/big-shrinks.txt", Text(kLimit + 5));
    Put("sub/deeper/bigger-shrinks.txt", Text(2 * kLimit));
  }

  RunRecord Run(const Scenario& sc, int32_t threads) {
    BuildTree();
    for (int k = 1; fs::exists(VolumePath(k)); ++k) fs::remove(VolumePath(k));
    ArchiveStateForget();
    fs::remove(HomePath() / "archive.state");
    UseDrives(sc.volumeSize);
    job_.flags = 0;
    job_.defaultsApplied = 0;
    ApplyBackupJobDefaults(job_);
    job_.flags = (job_.flags | sc.flags) & ~sc.cleared;
    RunRecord r;
    if (sc.append) {
      // The set appended to, made on one thread.
      Threads = 1;
      TestHost quiet;
      for (int i = 0; i < sc.continues; ++i) quiet.PressContinue();
      if (RunBackupCommand(nullptr, job_) != 1) r.result = -1;
      ArchiveStateForget();
      fs::remove(HomePath() / "archive.state");
      BuildTree();
      job_.flags |= BJ_APPEND;
    }
    Threads = threads;
    TestHost host;
    for (int i = 0; i < sc.continues; ++i) host.PressContinue();
    if (sc.stopAtLine) host.RaiseAbortAt(StatDialog::kSave, sc.stopAtLine, TestHost::Call::kInfoLine);
    if (!sc.openFails.empty()) {
      FileFault fault;
      fault.operation = FileOperation::kOpen;
      fault.pathContains = sc.openFails;
      fault.andLater = true;
      AddFileFaultForTesting(fault);
    }
    if (!sc.readFails.empty()) {
      FileFault fault;
      fault.operation = FileOperation::kRead;
      fault.pathContains = sc.readFails;
      fault.nth = sc.readFailsFrom;
      fault.andLater = true;
      AddFileFaultForTesting(fault);
    }
    if (PrepareBackupRun(nullptr, job_, TheBackupRunRecord) < 1) return r;
    if (sc.changeAfterListing) ChangeAfterListing();
    r.result += BackupWorker(&TheBackupRunRecord);
    ClearFileFaultsForTesting();
    Threads = 0;

    for (int k = 1; k <= VolumeCount(); ++k) r.volumes.push_back(ReadHostFile(VolumePath(k)));
    for (IndexEntry* e = IndexListFirst(); e != nullptr; e = e->next.get()) {
      char text[400];
      std::snprintf(text, sizeof text, "%s v%u @%u %u/%u m%u", e->name, e->volume, e->position, e->dataSize,
                    e->size, e->method);
      r.index.push_back(text);
    }
    r.lines = host.InfoLines();
    r.boxes = host.BoxTexts();
    for (const auto& t : host.StatTexts()) {
      // Without a volume size the remaining capacity is the file system's
      // free space, which other processes change between two runs.
      const bool freeSpace = t.field == kSaveStatRemaining && sc.volumeSize == 0;
      r.fields.push_back(std::to_string(t.field) + "=" + (freeSpace ? std::string("(free space)") : t.text));
    }
    for (const auto& p : host.Progress()) r.progress.push_back(std::to_string(p.done) + "/" + std::to_string(p.total));
    for (const auto& m : host.MediaCalls()) r.media.push_back(std::to_string(m.volumeNumber) + " " + m.fileName);
    ArchiveStateForget();
    for (const std::string& f : files_) {
      std::string name = "C:\\" + f;
      for (char& c : name) c = c == '/' ? '\\' : c;
      if (GetFileAttributes(name.c_str()) & FILE_ATTRIBUTE_ARCHIVE) r.archiveSet.push_back(f);
    }
    return r;
  }

  // The scenario on one thread, then on two and on every core.
  void ExpectTheSameOnEveryThreadCount(const Scenario& sc, bool everything = true,
                                       std::initializer_list<int32_t> counts = {2, 0}) {
    const RunRecord one = Run(sc, 1);
    ASSERT_FALSE(one.volumes.empty()) << one.result << " " << (one.boxes.empty() ? "" : one.boxes[0])
                                      << (one.lines.empty() ? "" : one.lines.back());
    ASSERT_GT(one.lines.size(), 2u);
    for (int32_t threads : counts) {
      SCOPED_TRACE(threads == 0 ? "every core" : "two threads");
      EXPECT_EQ(Difference(one, Run(sc, threads), everything), "");
    }
  }

  // The number of the information line that names the file (from 1), 0
  // when none does.
  static int LineNaming(const RunRecord& r, const std::string& name) {
    for (size_t k = 0; k < r.lines.size(); ++k) {
      if (r.lines[k] == name) return static_cast<int>(k + 1);
    }
    return 0;
  }

  std::vector<std::string> files_;
  const time_t readTime_ = time(nullptr) - 600;
  bool filler_ = false;
  bool chunked_ = false;
};

size_t OpenDescriptors() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST_F(BackupPipelineTest, EveryCodecGivesTheSameSetAndLines) {
  const struct {
    const char* label;
    uint32_t flags;
  } codecs[] = {{"stored", BJ_NO_COMPRESS}, {"LZSS", 0}, {"dictionary", BJ_SPEED_PRIORITY}};
  for (const auto& codec : codecs) {
    SCOPED_TRACE(codec.label);
    Scenario sc;
    sc.flags = codec.flags;
    ExpectTheSameOnEveryThreadCount(sc);
    sc.changeAfterListing = true;
    SCOPED_TRACE("sources changed after the listing");
    ExpectTheSameOnEveryThreadCount(sc);
  }
}

// A source that cannot be opened gives its line (the run goes on) or its
// box and the stop (the run ends) at its own place, small or large, early
// or last.
TEST_F(BackupPipelineTest, OpenFailuresComeAtTheirPlace) {
  for (const char* name : {"locked.txt", "past-limit", "many/f3", "many/f39"}) {
    for (bool ignore : {true, false}) {
      SCOPED_TRACE(std::string(name) + (ignore ? ", ignored" : ", stopping the run"));
      Scenario sc;
      sc.openFails = name;
      if (!ignore) sc.cleared = BJ_IGNORE_OPEN_ERRORS;
      ExpectTheSameOnEveryThreadCount(sc);
    }
  }
}

// Volumes cut inside the block head, the name, the FileInfo, the data
// and the check code of entries packed by the workers and of one the run
// thread compresses itself; an append continues a set made before.
TEST_F(BackupPipelineTest, VolumeCutsAtEveryKindOfPlaceAndAnAppend) {
  filler_ = true;
  const RunRecord whole = Run(Scenario{}, 1);
  ASSERT_EQ(whole.volumes.size(), 1u);
  std::vector<uint64_t> cuts;
  for (const char* name : {"C:\\a.txt", "C:\\empty", "C:\\sub\\past-limit.txt", "C:\\large\\l1.bin",
                           "C:\\large\\l2.txt"}) {
    const IndexEntry* e = IndexListFirst();
    while (e != nullptr && std::strcmp(e->name, name) != 0) e = e->next.get();
    ASSERT_NE(e, nullptr) << name;
    const uint64_t data = e->position, length = std::strlen(name) + 1, head = data - 40 - length - 4;
    // Before the head, inside the head, the name, the FileInfo, the data
    // and between the check code's bytes.
    for (uint64_t at : {head, head + 1, head + 6, data - 21, data + e->dataSize / 2, data + e->dataSize + 1}) {
      if (cuts.empty() || cuts.back() != at) cuts.push_back(at);
    }
  }
  for (uint64_t size : cuts) {
    ASSERT_GT(size, kMinimumMediumBytes);
    SCOPED_TRACE("volumes of " + std::to_string(size) + " bytes");
    Scenario sc;
    sc.volumeSize = size;
    ExpectTheSameOnEveryThreadCount(sc, true, {0});
  }
  for (uint32_t flags : {0u, BJ_SPEED_PRIORITY}) {
    SCOPED_TRACE(flags ? "append, dictionary" : "append, LZSS");
    Scenario sc;
    sc.flags = flags;
    sc.append = true;
    sc.volumeSize = 150001;
    ExpectTheSameOnEveryThreadCount(sc);
  }
}

// A full medium (no next one given) ends the run at the same byte with the
// same messages; so does a stop answered Yes at any entry, workers or not.
TEST_F(BackupPipelineTest, AFullMediumAndAStopEndTheRunAlike) {
  filler_ = true;
  for (int given : {1, 2}) {
    SCOPED_TRACE("media given: " + std::to_string(given));
    Scenario sc;
    sc.volumeSize = 140000;
    sc.continues = given;
    ExpectTheSameOnEveryThreadCount(sc);
  }
  filler_ = false;
  for (int line : {3, 9, 20, 47}) {
    for (uint32_t flags : {0u, BJ_SPEED_PRIORITY, BJ_NO_COMPRESS}) {
      SCOPED_TRACE("stopped after line " + std::to_string(line) + ", flags " + std::to_string(flags));
      Scenario sc;
      sc.flags = flags;
      sc.stopAtLine = line;
      ExpectTheSameOnEveryThreadCount(sc, false, {0});
    }
  }
}

// Workers stop reading ahead when the window is full and the run thread
// takes nothing; they end promptly when the pipeline does.
TEST_F(BackupPipelineTest, TheWindowBoundsWhatIsReadAhead) {
  TestHost host;
  const int32_t n = PrepareBackupRun(nullptr, job_, TheBackupRunRecord);
  ASSERT_GT(n, 50);
  constexpr size_t kWindow = 20000;
  {
    EntryPipeline pipeline(job_, n, 4, kWindow);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_GT(pipeline.PeakMemory(), 0u);
    EXPECT_LE(pipeline.PeakMemory(), kWindow);
  }
}

// The workers pack only while they hold a share of the run's thread
// budget: none while other work of the run holds all of it, and four
// workers on a budget of two never more than two at once.
TEST_F(BackupPipelineTest, TheWorkersPackWithinTheThreadBudget) {
  TestHost host;
  const int32_t n = PrepareBackupRun(nullptr, job_, TheBackupRunRecord);
  ASSERT_GT(n, 50);
  ThreadBudget budget(2);
  budget.Take();
  budget.Take();
  {
    EntryPipeline pipeline(job_, n, 4, kPipelineMemory, &budget);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(budget.TakenInAll(), 2);
    budget.Give();
    budget.Give();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_GT(budget.TakenInAll(), 2);
  }
  EXPECT_EQ(budget.Peak(), 2);
}

// Several large files encoded at once by the workers (two on the chunked
// LZSS encoder, sharing the threads): a stop while they are in flight, and
// a source whose reads fail, end the run or go on with the lines and bytes
// of the run on one thread; nothing is left open and no temporary file
// stays behind.
TEST_F(BackupPipelineTest, LargeFilesInFlightStopAndFailAsOnOneThread) {
  chunked_ = true;
  for (uint32_t flags : {0u, BJ_SPEED_PRIORITY}) {
    SCOPED_TRACE(flags ? "dictionary" : "LZSS");
    Scenario plain;
    plain.flags = flags;
    const RunRecord whole = Run(plain, 1);
    for (const char* name : {"C:\\large\\c0.txt", "C:\\large\\l0.txt", "C:\\large\\c1.txt"}) {
      SCOPED_TRACE(std::string("stopped at ") + name);
      Scenario sc = plain;
      sc.stopAtLine = LineNaming(whole, name);
      ASSERT_GT(sc.stopAtLine, 0);
      const size_t open = OpenDescriptors();
      ExpectTheSameOnEveryThreadCount(sc, false, {0});
      EXPECT_EQ(OpenDescriptors(), open);
      EXPECT_TRUE(TempFolderEmpty());
    }
  }
  const struct {
    uint32_t flags;
    const char* file;
    int from;
  } failures[] = {
      {0, "c1.txt", 1}, {BJ_SPEED_PRIORITY, "c1.txt", 1}, {BJ_SPEED_PRIORITY, "c1.txt", 3},
      {0, "l2.txt", 1}, {BJ_SPEED_PRIORITY, "l2.txt", 1},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(std::string(f.flags ? "dictionary" : "LZSS") + ", reads of " + f.file + " fail from the " +
                 std::to_string(f.from) + "th");
    Scenario sc;
    sc.flags = f.flags;
    sc.readFails = f.file;
    sc.readFailsFrom = f.from;
    const size_t open = OpenDescriptors();
    ExpectTheSameOnEveryThreadCount(sc, true, {2, 0});
    EXPECT_EQ(OpenDescriptors(), open);
    EXPECT_TRUE(TempFolderEmpty());
  }
}

// Spooled entries taken ahead of a run thread that writes nothing: every
// one of them in the end (their temporary files are all that grows), but
// no more LZSS encodings at once than the bound (each holds its chunk
// encoders' memory): here the chunk encoders wait for a thread budget that
// the run's other work holds whole, so the first two stay in flight and
// the third waits, with the entries behind it.
TEST_F(BackupPipelineTest, SpooledEntriesAheadAreBounded) {
  TestHost host;
  chunked_ = true;
  BuildTree();
  for (uint32_t flags : {0u, BJ_SPEED_PRIORITY}) {
    SCOPED_TRACE(flags ? "dictionary" : "LZSS");
    job_.flags = (job_.flags & ~BJ_SPEED_PRIORITY) | flags;
    const int32_t n = PrepareBackupRun(nullptr, job_, TheBackupRunRecord);
    ASSERT_GT(n, 50);
    int spooled = 0;
    for (int32_t i = 0; i < n; ++i) {
      const SelectedFile* e = SelectedFileAt(i);
      if (e != nullptr && !e->isDirectory && e->size > kPipelineWholeFactor * kLimit) ++spooled;
    }
    ASSERT_GE(spooled, 6);
    constexpr int kWorkers = 8;
    ThreadBudget budget(kWorkers);
    if (!flags) {
      for (int k = 0; k < kWorkers; ++k) budget.Take();
    }
    EntryPipeline pipeline(job_, n, kWorkers, kPipelineMemory, &budget);
    if (!flags) {
      // However slow the machine: the bound is reached, and then held.
      for (int k = 0; k < 200 && pipeline.PeakLzssEncodings() < kPipelineLzssEncodings; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_EQ(pipeline.PeakLzssEncodings(), kPipelineLzssEncodings);
      EXPECT_LT(pipeline.PeakSpools(), spooled);
      for (int k = 0; k < kWorkers; ++k) budget.Give();
    }
    // Encoded, they no longer count against the bound: all are taken.
    for (int k = 0; k < 400 && pipeline.PeakSpools() < spooled; ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pipeline.PeakSpools(), spooled);
    EXPECT_EQ(pipeline.PeakLzssEncodings(), flags ? 0 : kPipelineLzssEncodings);
  }
}

}  // namespace
}  // namespace backup_test
