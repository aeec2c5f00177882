// A backup writes only its own volumes, reads only the files of the tree
// (never what a link points at), keeps its own volumes out, says what it
// leaves out, and a run that does not complete changes nothing a later
// run relies on.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "backup/backup_command.h"
#include "backup/backup_run.h"
#include "backup_fixture.h"
#include "inspect/view_test_job.h"
#include "inspect/view_test_run.h"
#include "platform/save_set_lock.h"
#include "settings/log_file.h"
#include "settings/settings.h"
#include "platform/archive_state.h"
#include "platform/file_faults.h"
#include "shell/message_ids.h"
#include "shell/run_tally.h"
#include "tests/support/test_host.h"

namespace backup_test {
namespace {

const char kSecret[] = "secret bytes outside the tree";

class BackupSafetyTest : public BackupTest {
 protected:
  static std::string Line(MessageId message, const std::string& name) {
    char text[1024];
    std::snprintf(text, sizeof text, msg(message), name.c_str());
    return text;
  }
  static std::vector<std::string> BlockNames(const std::vector<uint8_t>& volume) {
    std::vector<Block> blocks;
    EXPECT_EQ(ParseBlocks(volume, &blocks), "");
    std::vector<std::string> names;
    for (const Block& b : blocks) names.push_back(b.id == 0x2000 || b.id == 0x1000 ? b.name : "END");
    return names;
  }
  static bool Holds(const std::vector<uint8_t>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
  }
  fs::path PutSecret() {
    const fs::path secret = root_ / "secret.txt";
    std::ofstream(secret, std::ios::binary) << kSecret;
    return secret;
  }
  std::string HostText(const fs::path& p) {
    std::vector<uint8_t> b = ReadHostFile(p);
    return std::string(b.begin(), b.end());
  }
};

// A name at the volume's place that is no regular file of its own is
// refused in MEDIASET, which stays open: the user picks another folder.
TEST_F(BackupSafetyTest, VolumeNameThatIsALinkOrNoFileIsRefusedAndAnotherFolderServes) {
  struct Case {
    const char* label;
    bool link;
  } cases[] = {{"a link to a file outside", true}, {"a directory", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(root_ / "out");
    fs::create_directories(root_ / "out" / "other");
    const fs::path secret = PutSecret();
    if (c.link)
      ASSERT_EQ(symlink(secret.c_str(), VolumePath(1).c_str()), 0);
    else
      fs::create_directories(VolumePath(1));
    Put("a.txt", "hello");
    TestHost host;
    host.PressContinue();
    host.TypeDirectory("D:\\other\\");

    ASSERT_EQ(RunBackupCommand(nullptr, job_), 1);
    EXPECT_EQ(HostText(secret), kSecret);
    const std::vector<TestHost::MediaCall> calls = host.MediaCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].errorTexts, std::vector<std::string>{Line(kMsgVolumeNotRegular, "D:\\SET.001")});
    EXPECT_EQ(calls[0].fileName, "D:\\other\\SET.001");
    struct stat st;
    ASSERT_EQ(stat((root_ / "out" / "other" / "SET.001").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a save set holds the user's data";
    EXPECT_EQ(host.InfoLines().back(), Ansi("処理は正常に終了しました"));
  }
}

// Links inside the tree, dot directories, a directory that cannot be
// listed and the set's own volumes are left out, each with its line; only
// the directory that could not be listed is something left undone.
TEST_F(BackupSafetyTest, SelectionLeavesOutLinksDotDirectoriesItsOwnVolumesWithTheirLines) {
  const fs::path secret = PutSecret();
  Put("a.txt", "kept");
  Put(".ssh/id", "a key");
  Put("media/SET.001", "an earlier run's volume");
  Put("media/SET.002", "an earlier run's second volume");
  Put("media/SETX.001", "another set");
  Put("media/SET.TXT", "a note");
  fs::create_directories(Src("locked"));
  ASSERT_EQ(symlink(secret.c_str(), Src("notes.txt").c_str()), 0);
  std::strcpy(job_.saveSetName, "C:\\media\\SET");
  // The listing of C:\locked fails as one without permission would (the
  // tests may run as root, who may list anything).
  AddFileFaultForTesting({FileOperation::kOpen, 1, EACCES, "/src/locked", true});
  TestHost host;
  host.PressContinue();

  ASSERT_EQ(RunBackupCommand(nullptr, job_), 1);
  ClearFileFaultsForTesting();
  const std::vector<std::string> expected = {
      Ansi("バックアップを開始します"),
      Line(kMsgDotDirectory, "C:\\.ssh"),
      Line(kMsgFileLink, "C:\\notes.txt"),
      Line(kMsgDirectoryUnlistable, "C:\\locked"),
      Line(kMsgOwnVolume, "C:\\media\\SET.001"),
      Line(kMsgOwnVolume, "C:\\media\\SET.002"),
      "[C:]", "C:\\a.txt", "[C:\\locked]", "[C:\\media]", "C:\\media\\SET.TXT", "C:\\media\\SETX.001",
      Ansi("処理は正常に終了しました")};
  EXPECT_EQ(host.InfoLines(), expected);
  std::vector<uint8_t> volume = ReadHostFile(Src("media/SET.001"));
  EXPECT_EQ(BlockNames(volume),
            (std::vector<std::string>{"C:", "C:\\a.txt", "C:\\locked", "C:\\media", "C:\\media\\SET.TXT",
                                      "C:\\media\\SETX.001", "END"}));
  EXPECT_FALSE(Holds(volume, kSecret));
  EXPECT_EQ(TheRunTally.shortfalls[static_cast<int>(Shortfall::kUnreadable)], 1);
  EXPECT_EQ(ShortfallTotal(TheRunTally), 1);
}

// A file replaced by a link between the listing and its reading is passed
// over like a listed link, never read through the link.
TEST_F(BackupSafetyTest, FileSwappedForALinkAfterTheListingIsNotFollowed) {
  const fs::path secret = PutSecret();
  Put("a.txt", "first");
  Put("b.txt", "to be swapped");
  TestHost host;
  host.PressContinue();
  ASSERT_EQ(PrepareBackupRun(nullptr, job_, TheBackupRunRecord), 3);
  fs::remove(Src("b.txt"));
  ASSERT_EQ(symlink(secret.c_str(), Src("b.txt").c_str()), 0);

  ASSERT_EQ(BackupWorker(&TheBackupRunRecord), 1);
  const std::vector<std::string> lines = host.InfoLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), Line(kMsgFileLink, "C:\\b.txt")), lines.end());
  EXPECT_EQ(BlockNames(AllVolumes()), (std::vector<std::string>{"C:", "C:\\a.txt", "END"}));
  EXPECT_FALSE(Holds(AllVolumes(), kSecret));
  EXPECT_EQ(ShortfallTotal(TheRunTally), 0);
}

// A directory replaced by a link after the listing is not followed at any
// depth, on the run thread (swapped while an earlier file is read) or on
// the workers (swapped before the run): its files get the line of a link
// and nothing from outside the tree is stored.
TEST_F(BackupSafetyTest, DirectorySwappedForALinkAfterTheListingIsNotFollowed) {
  struct Case {
    const char* label;
    const char* swapped;  // the directory replaced, below src
    const char* file;     // the file beneath it, below src
    int32_t threads;
    bool duringRun;       // else between the listing and the run
  } cases[] = {
      {"directory of the file, during the run, one thread", "zz", "zz/secret.txt", 1, true},
      {"directory two levels up, during the run, one thread", "d1", "d1/d2/secret.txt", 1, true},
      {"directory of the file, before the run, workers", "zz", "zz/secret.txt", 4, false},
      {"directory two levels up, before the run, workers", "d1", "d1/d2/secret.txt", 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(root_ / "src");
    fs::remove_all(root_ / "out");
    fs::remove_all(root_ / "outside");
    fs::create_directories(root_ / "out");
    const fs::path rel = fs::path(c.file).lexically_relative(c.swapped);
    fs::create_directories((root_ / "outside" / rel).parent_path());
    std::ofstream(root_ / "outside" / rel, std::ios::binary) << kSecret;
    Put("a.txt", "read before the swap");
    Put(c.file, "the file that was listed, longer than the secret");
    Threads = c.threads;
    TestHost host;
    host.PressContinue();
    const auto swap = [&] {
      fs::rename(Src(c.swapped), root_ / "moved-away");
      fs::create_directory_symlink(root_ / "outside", Src(c.swapped));
    };
    ASSERT_GT(PrepareBackupRun(nullptr, job_, TheBackupRunRecord), 0);
    bool swapped = false;
    if (c.duringRun) {
      host.OnInfoLine([&](const std::string& line) {
        if (line == "C:\\a.txt" && !swapped) {
          swap();
          swapped = true;
        }
      });
    } else {
      swap();
      swapped = true;
    }

    ASSERT_EQ(BackupWorker(&TheBackupRunRecord), 1);
    Threads = 0;
    ASSERT_TRUE(swapped);
    std::string windowsName = std::string("C:\\") + c.file;
    std::replace(windowsName.begin(), windowsName.end(), '/', '\\');
    const std::vector<std::string> lines = host.InfoLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), Line(kMsgFileLink, windowsName)), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), windowsName), lines.end());
    EXPECT_FALSE(Holds(AllVolumes(), kSecret));
    fs::remove(Src(c.swapped));
    fs::remove_all(root_ / "moved-away");
  }
}

// Bits cleared by a run that does not end well are set again, in this
// process and in the state a later run reads.
TEST_F(BackupSafetyTest, ArchiveBitsOfAStoppedOrFailedRunStaySet) {
  struct Case {
    const char* label;
    bool stop;
    FileOperation fault;
  } cases[] = {{"stopped in the second file", true, FileOperation::kWrite},
               {"the last volume's flush fails", false, FileOperation::kFlush}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(root_ / "out");
    fs::create_directories(root_ / "out");
    Put("a.txt", "stored before the run ends");
    Put("b.txt", Text(100000));
    ASSERT_NE(GetFileAttributes("C:\\a.txt") & FILE_ATTRIBUTE_ARCHIVE, 0u);
    TestHost host;
    host.PressContinue();
    if (c.stop)
      host.RaiseAbortAt(StatDialog::kSave, 4, TestHost::Call::kInfoLine);  // after "C:\b.txt"
    else
      AddFileFaultForTesting({c.fault, 1, EIO, "/out/SET.001", false});

    EXPECT_EQ(RunBackupCommand(nullptr, job_), 2);
    ClearFileFaultsForTesting();
    const std::vector<std::string> lines = host.InfoLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "C:\\a.txt");
    EXPECT_NE(GetFileAttributes("C:\\a.txt") & FILE_ATTRIBUTE_ARCHIVE, 0u);
    ArchiveStateForget();  // as a later process reads it
    EXPECT_NE(GetFileAttributes("C:\\a.txt") & FILE_ATTRIBUTE_ARCHIVE, 0u);
  }
  // A run that completes keeps them.
  TestHost host;
  host.PressContinue();
  fs::remove_all(root_ / "out");
  fs::create_directories(root_ / "out");
  ASSERT_EQ(RunBackupCommand(nullptr, job_), 1);
  ArchiveStateForget();
  EXPECT_EQ(GetFileAttributes("C:\\a.txt") & FILE_ATTRIBUTE_ARCHIVE, 0u);
}

// The host of a run killed while it compresses.
class KillWhileCompressing : public TestHost {
 public:
  void StatText(StatDialog which, int field, const char* text) override {
    TestHost::StatText(which, field, text);
    if (field == 613 && std::strcmp(text, msg(63)) == 0) kill(getpid(), SIGKILL);
  }
};

TEST_F(BackupSafetyTest, KilledBackupLeavesNothingInTheTemporaryFolder) {
  Put("a.txt", Text(200000));
  ASSERT_TRUE(TempFolderEmpty());
  EXPECT_EXIT(
      {
        KillWhileCompressing host;
        host.PressContinue();
        RunBackupCommand(nullptr, job_);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_TRUE(TempFolderEmpty());
}

}  // namespace
// Two runs never use one save set at once: a backup holds it alone,
// readers together. A run refused for it says so in its own box and
// never advises deleting the set; nothing is written.
TEST_F(BackupSafetyTest, ASaveSetHeldByAnotherRunIsRefusedAtOnce) {
  Put("a.txt", "hello");
  {
    TestHost host;
    host.PressContinue();
    ASSERT_EQ(RunBackupCommand(nullptr, job_), 1);
  }
  const std::vector<uint8_t> before = ReadHostFile(VolumePath(1));
  ViewTestJob view{};
  std::strcpy(view.saveSetName, job_.saveSetName);
  ViewTestRunRecord record{};
  record.job = &view;
  struct Case {
    const char* label;
    bool otherExclusive;
    bool backup;  // else a view
    int result;
  } cases[] = {
      {"backup while another backup writes", true, true, 2},
      {"backup while a reader reads", false, true, 2},
      {"view while a backup writes", true, false, 2},
      {"view beside another reader", false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SaveSetLock other;
    ASSERT_EQ(other.Acquire(job_.saveSetName, c.otherExclusive ? SaveSetUse::kAlone : SaveSetUse::kShared),
              SaveSetLock::Result::kHeld);
    TestHost host;
    host.PressContinue();
    EXPECT_EQ(c.backup ? RunBackupCommand(nullptr, job_) : ViewWorker(&record), c.result);
    int inUse = 0;
    for (const TestHost::Box& b : host.Boxes()) inUse += b.text == Line(kMsgSaveSetInUse, job_.saveSetName) ? 1 : 0;
    EXPECT_EQ(inUse, c.result == 2 ? 1 : 0);
    EXPECT_EQ(host.CountBoxes(2027), 0);
    EXPECT_EQ(ReadHostFile(VolumePath(1)), before);
  }
  SaveSetLock after;
  EXPECT_EQ(after.Acquire(job_.saveSetName, SaveSetUse::kAlone), SaveSetLock::Result::kHeld) << "every run let go of the set";
}

class LoggingHost : public TestHost {
 public:
  void InfoLogOpen() override { LogFileOpen(); }
  void InfoLogClose() override { LogFileClose(); }
};

// A log file asked for that cannot be opened is said once, after the
// run's first line, and counts as something left undone; the run goes on.
TEST_F(BackupSafetyTest, ALogFileThatCannotBeOpenedIsSaidOnce) {
  Put("a.txt", "hello");
  LogAction = 1;
  std::strcpy(LogAutoPath, "D:\\no-such-folder");
  char path[kMaxPath];
  ASSERT_TRUE(LogFilePath(path));
  LoggingHost host;
  host.PressContinue();
  EXPECT_EQ(RunBackupCommand(nullptr, job_), 1);
  const std::vector<std::string> lines = host.InfoLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], Line(kMsgLogNotOpened, path));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), Line(kMsgLogNotOpened, path)), 1);
  EXPECT_EQ(lines.back(), Ansi("処理は正常に終了しました"));
  EXPECT_EQ(TheRunTally.shortfalls[static_cast<int>(Shortfall::kNoLog)], 1);

  std::strcpy(LogAutoPath, "D:\\");
  LoggingHost logged;
  logged.PressContinue();
  EXPECT_EQ(RunBackupCommand(nullptr, job_), 1);
  for (const std::string& line : logged.InfoLines()) EXPECT_EQ(line.find("TLBX"), std::string::npos) << line;
  LogAction = 0;
}

}  // namespace backup_test
