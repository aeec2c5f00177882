/*
 * Exercises a journal of text lines that keeps the newest ones up to a bound and uses a second
 * file as its lock. Journal() names the same two files below the test's root whatever the bound,
 * so a test can append through the library, read back through Lines(), and compare with the raw
 * bytes in HostFile(). The tests cover the bound, a torn last line, several processes appending at
 * once, and a path that holds something other than a file.
 */
#include "platform/line_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/engine_test.h"

namespace {

class LineJournalTest : public EngineTest {
 protected:
  LineJournal Journal(size_t max) const {
    return {Below("j.jsonl").string(), Below("j.lock").string(), max};
  }
  std::vector<std::string> Lines(const LineJournal& j) const {
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadJournalLines(j, &lines));
    return lines;
  }
  size_t FilesInRoot() const {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(RootPath())) n += e.is_regular_file();
    return n;
  }
};

TEST_F(LineJournalTest, KeepsTheLastLinesInAPrivateFile) {
  const LineJournal j = Journal(3);
  EXPECT_TRUE(Lines(j).empty());  // no journal yet
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(AppendJournalLine(j, "run " + std::to_string(i)));
  EXPECT_EQ(Lines(j), (std::vector<std::string>{"run 3", "run 4", "run 5"}));
  // Five appends against a bound of 3 push out "run 1" and "run 2" from the file itself, not just
  // from what a reader returns.
  EXPECT_EQ(HostFile("j.jsonl"), "run 3\nrun 4\nrun 5\n");
  struct stat st;
  ASSERT_EQ(stat(j.path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(FilesInRoot(), 2u);  // the journal and its lock; no temporary left
  // A line holding a newline would read back as two, so it is refused and the count stays at 3.
  EXPECT_FALSE(AppendJournalLine(j, "two\nlines"));
  EXPECT_EQ(Lines(j).size(), 3u);
}

TEST_F(LineJournalTest, ALineCutOffByACrashStaysApart) {
  const LineJournal j = Journal(10);
  PutHostFile("j.jsonl", "first\n{\"half");
  ASSERT_TRUE(AppendJournalLine(j, "next"));
  // The append ends the torn line with a newline before adding its own; otherwise the two would
  // merge into one line. The fragment is kept.
  EXPECT_EQ(HostFile("j.jsonl"), "first\n{\"half\nnext\n");
  // A reader leaves a last line without its end out.
  PutHostFile("j.jsonl", "a\nb");
  EXPECT_EQ(Lines(j), (std::vector<std::string>{"a"}));
}

TEST_F(LineJournalTest, ConcurrentWritersLoseNoLineAndKeepTheBound) {
  // Four writers with 50 lines each append 200 lines, so the bound of 150 must drop exactly 50.
  const LineJournal j = Journal(150);
  constexpr int kWriters = 4, kEach = 50;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int i = 0; i < kEach; ++i) ok &= AppendJournalLine(j, std::to_string(w) + ":" + std::to_string(i));
      // _exit leaves without running the parent's test teardown or flushing its copied output
      // buffers a second time.
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<std::string> lines = Lines(j);
  ASSERT_EQ(lines.size(), 150u);
  std::set<std::string> distinct(lines.begin(), lines.end());
  EXPECT_EQ(distinct.size(), 150u);
  // The lines kept are the last ones appended: of each writer, a run of
  // its last lines, in its order.
  for (int w = 0; w < kWriters; ++w) {
    std::vector<int> mine;
    for (const std::string& line : lines) {
      if (line.rfind(std::to_string(w) + ":", 0) == 0) mine.push_back(std::stoi(line.substr(line.find(':') + 1)));
    }
    // With 30 lines kept for a writer, the first must be number 50 - 30 = 20 and the last 49.
    for (size_t k = 0; k < mine.size(); ++k) EXPECT_EQ(mine[k], kEach - static_cast<int>(mine.size() - k)) << w;
  }
}

TEST_F(LineJournalTest, AJournalThatIsNoFileIsNotWritten) {
  const LineJournal j = Journal(3);
  std::filesystem::create_directory(j.path);
  EXPECT_FALSE(AppendJournalLine(j, "x"));
  std::vector<std::string> lines;
  EXPECT_FALSE(ReadJournalLines(j, &lines));
  std::filesystem::remove(j.path);
  // The link's target does not exist, so an append that followed the link would create it.
  std::filesystem::create_symlink(Below("elsewhere"), j.path);
  EXPECT_FALSE(AppendJournalLine(j, "x"));
  EXPECT_FALSE(std::filesystem::exists(Below("elsewhere")));
}

}  // namespace
