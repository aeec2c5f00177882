// Restores whose destination writes or closes fail, through the file
// fault seam: the entry fails with the write line naming its destination,
// the file that stood there is kept whole, and the run ends with the
// stopped line, the later entries untouched.
#include <cerrno>
#include <iterator>

#include "platform/file_faults.h"
#include "restore/restore_run.h"
#include "tests/inspect/reader_fixture.h"

namespace reader_test {
namespace {

class RestoreWriteFailureTest : public ReaderTest {
 protected:
  int Full() { return FullRestoreWorker(&restoreRun_); }
  std::vector<std::string> Body() const {
    std::vector<std::string> lines = host_.InfoLines();
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }
};

TEST_F(RestoreWriteFailureTest, AFailedWriteFlushOrCloseOfARestoredFileEndsTheRun) {
  const struct {
    const char* what;
    FileOperation operation;
    int error;
    bool andLater;
    int line;  // the message after the destination's name
  } cases[] = {
      {"write", FileOperation::kWrite, EIO, false, 33},
      {"disk full", FileOperation::kWrite, ENOSPC, true, 33},
      {"close", FileOperation::kClose, EIO, false, 33},
      {"rename over the destination", FileOperation::kRename, EACCES, false, 55},
  };
  // The n-th write, flush or close is the one of A.TXT only when one
  // thread writes the files in order.
  const ScopedThreads oneThread(1, restoreRun_);
  for (const auto& c : cases) {
    SaveSetBytes set;
    set.Header().Dir("C:\\DATA").Stored("C:\\DATA\\A.TXT", std::string(100000, 'a'));
    set.Stored("C:\\DATA\\B.TXT", "later").End();
    WriteSet(set);
    TheRestoreJob.flags = RJ_MAKE_DIRECTORIES | RJ_NO_WAIT_FIRST_MEDIUM;
    PutHostFile("out/DATA/A.TXT", "what stood there");
    host_.ClearRecords();
    ClearFileFaultsForTesting();
    // The restored bytes go to a new file beside the destination.
    AddFileFaultForTesting({c.operation, 1, c.error, "/out/DATA/", c.andLater});

    EXPECT_EQ(Full(), 2) << c.what;
    EXPECT_GE(FileFaultsFired(), 1) << c.what;
    // The entry's own line would follow its data; the write line names the
    // destination instead, a full disk as any other failure.
    EXPECT_EQ(Body(), (std::vector<std::string>{"[R:\\DATA]", "R:\\DATA\\A.TXT -> " + std::string(msg(c.line)),
                                                 A("ユーザー要求またはエラーなどの理由で処理は中止されました")}))
        << c.what;
    EXPECT_EQ(HostFile("out/DATA/A.TXT"), "what stood there") << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(Out("DATA")), fs::directory_iterator()), 1) << c.what;
    EXPECT_TRUE(host_.BoxTexts().empty()) << c.what;
    EXPECT_FALSE(fs::exists(Out("DATA/B.TXT"))) << c.what;
    EXPECT_EQ(restoreRun_.restored, 0u) << c.what;
    fs::remove_all(Out("DATA"));
  }
}

}  // namespace
}  // namespace reader_test
