// Backups whose volume writes, flushes or closes fail, through the file
// fault seam: every such failure ends the run with the write-failure
// messages and message 2027, never with the completion line.
#include <cerrno>
#include <string>
#include <vector>

#include "backup/backup_command.h"
#include "backup/backup_run.h"
#include "backup_fixture.h"
#include "platform/file_faults.h"
#include "tests/support/test_host.h"

namespace backup_test {
namespace {

const char kWriteFailed[] = "データ書き込みに失敗しました";
const char kStopped[] = "ユーザー要求またはエラーなどの理由で処理は中止されました";
const char kInterrupted[] =
    "処理は中断されました。セーブセットの内容の正当性は保証できません。必要に応じて削除してください";

using BackupWriteFailureTest = BackupTest;

// One stored file: the volume takes the header (write 1), the directory
// block's head and name (2, 3), the file block's head, name, FileInfo,
// data and check code (4 to 8) and the end block (9).
TEST_F(BackupWriteFailureTest, AFailedWriteShowsWhatWasWrittenOfHowMuch) {
  const struct {
    int nth;
    int error;
    const char* sts;  // the first box
  } cases[] = {
      {6, EIO, "sts=-1, rqst=40"},     // the FileInfo
      {7, ENOSPC, "sts=-1, rqst=11"},  // the data, on a full disk
      {8, EIO, "sts=-1, rqst=2"},      // the check code
  };
  for (const auto& c : cases) {
    TestHost host;
    host.PressContinue();
    job_.flags |= BJ_NO_COMPRESS;
    Put("a.txt", "eleven byte");
    ClearFileFaultsForTesting();
    AddFileFaultForTesting({FileOperation::kWrite, c.nth, c.error, "/out/SET.001", false});

    EXPECT_EQ(RunBackupCommand(nullptr, job_), 2) << c.sts;
    EXPECT_EQ(FileFaultsFired(), 1) << c.sts;
    EXPECT_EQ(host.BoxTexts(), (std::vector<std::string>{c.sts, Ansi(kWriteFailed), Ansi(kInterrupted)}));
    const std::vector<std::string> lines = host.InfoLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "C:\\a.txt");
    EXPECT_EQ(lines.back(), Ansi(kStopped));
  }
}

// A stored file of 200,000 bytes on volumes of 150,000: its data go out in
// pieces of 64 KiB, and the third piece fills volume 1 (write 9 there)
// and goes on in volume 2 (write 1 there).
TEST_F(BackupWriteFailureTest, AFailedWriteAtTheEndOfAVolumeShowsOnly2033AndOfTheRestNothing) {
  const struct {
    const char* volume;
    int nth;
    std::vector<std::string> boxes;
  } cases[] = {
      {"/out/SET.001", 9, {Ansi(kWriteFailed), Ansi(kInterrupted)}},
      {"/out/SET.002", 1, {Ansi(kInterrupted)}},
  };
  for (const auto& c : cases) {
    UseDrives(150000);
    job_.flags |= BJ_NO_COMPRESS;
    TestHost host;
    for (int i = 0; i < 3; ++i) host.PressContinue();
    Put("one.bin", Noise(200000, 1));
    ClearFileFaultsForTesting();
    AddFileFaultForTesting({FileOperation::kWrite, c.nth, EIO, c.volume, false});

    EXPECT_EQ(RunBackupCommand(nullptr, job_), 2) << c.volume;
    EXPECT_EQ(FileFaultsFired(), 1) << c.volume;
    EXPECT_EQ(host.BoxTexts(), c.boxes) << c.volume;
    EXPECT_EQ(host.InfoLines().back(), Ansi(kStopped)) << c.volume;
  }
}

TEST_F(BackupWriteFailureTest, AFailedFlushOrCloseAtTheChangeOfVolumeEndsTheRun) {
  for (FileOperation operation : {FileOperation::kFlush, FileOperation::kClose}) {
    UseDrives(150000);
    job_.flags |= BJ_NO_COMPRESS;
    TestHost host;
    for (int i = 0; i < 3; ++i) host.PressContinue();
    Put("one.bin", Noise(200000, 1));
    Put("two.bin", Noise(1000, 2));
    ClearFileFaultsForTesting();
    AddFileFaultForTesting({operation, 1, EIO, "/out/SET.001", false});

    EXPECT_EQ(RunBackupCommand(nullptr, job_), 2);
    EXPECT_EQ(FileFaultsFired(), 1);
    EXPECT_EQ(host.BoxTexts(), (std::vector<std::string>{Ansi(kWriteFailed), Ansi(kInterrupted)}));
    // Volume 2 was never asked for; the entry in hand is the last line
    // before the stop.
    EXPECT_EQ(host.MediaCalls().size(), 1u);
    const std::vector<std::string> lines = host.InfoLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "C:\\one.bin");
    EXPECT_EQ(lines.back(), Ansi(kStopped));
  }
}

}  // namespace
}  // namespace backup_test
