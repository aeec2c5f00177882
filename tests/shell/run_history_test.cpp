/*
 * Checks the run history, a file of one JSON object per run. OutcomeOfRun builds a record from a
 * tally, RunHistoryLine formats it for a given time, AppendRunHistory adds it to the file and
 * ReadRunHistory returns the runs, oldest first. Local times depend on TZ, so the fixture saves
 * that variable and puts it back.
 */
#include "shell/run_history.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/support/engine_test.h"

namespace {

class RunHistoryTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const char* tz = getenv("TZ");
    savedTz_ = tz ? tz : "";
    // Keeps an unset TZ apart from an empty one, so that TearDown removes the variable instead of
    // setting it to nothing.
    hadTz_ = tz != nullptr;
  }
  void TearDown() override {
    if (hadTz_) setenv("TZ", savedTz_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    EngineTest::TearDown();
  }
  static void Zone(const char* tz) {
    setenv("TZ", tz, 1);
    // Makes the C library read the changed variable again.
    tzset();
  }

 private:
  std::string savedTz_;
  bool hadTz_ = false;
};

TEST_F(RunHistoryTest, TimesCarryTheirOffset) {
  // In a TZ string the sign counts westward, so -9 means nine hours ahead of UTC and prints as
  // +09:00.
  Zone("JST-9");
  EXPECT_EQ(IsoLocalTime(0), "1970-01-01T09:00:00+09:00");
  Zone("NST+3:30");
  EXPECT_EQ(IsoLocalTime(1800000000), "2027-01-15T04:30:00-03:30");
  Zone("UTC0");
  EXPECT_EQ(IsoLocalTime(1800000000), "2027-01-15T08:00:00+00:00");
}

TEST_F(RunHistoryTest, AFailedProcedureRunReadsBackWithItsNames) {
  Zone("UTC0");
  RunTally tally;
  tally.entriesDone = 12;
  tally.bytesRead = 4096;
  tally.bytesWritten = 1000;
  // The counts 2 and 1 do not reach the line; it lists just the words of the kinds that occurred.
  tally.shortfalls[static_cast<int>(Shortfall::kUnreadable)] = 2;
  tally.shortfalls[static_cast<int>(Shortfall::kNoLog)] = 1;
  RunOutcome o = OutcomeOfRun("run", 4, tally, 2.25);
  o.procedure = "/home/me/My \"Backups\"/DAILY.PRC";
  o.recipe = "日次";
  EXPECT_EQ(RunHistoryLine(o, "tlbx", 1800000000),
            "{\"time\":\"2027-01-15T08:00:00+00:00\",\"front_end\":\"tlbx\",\"command\":\"run\","
            "\"save_set\":\"\",\"entries\":12,\"bytes_read\":4096,\"bytes_written\":1000,"
            "\"seconds\":2.250,\"result\":\"incomplete\",\"exit_status\":4,"
            "\"shortfalls\":[\"unreadable\",\"no_log\"],"
            "\"procedure\":\"/home/me/My \\\"Backups\\\"/DAILY.PRC\",\"recipe\":\"日次\"}");
  ASSERT_TRUE(AppendRunHistory(o, "tlbx"));
  o.exitStatus = 1;
  // Status 1 alone reads "failed"; the stopped flag turns it into "stopped".
  o.result = RunResultWord(1, true);
  ASSERT_TRUE(AppendRunHistory(o, "tallybox"));
  std::vector<JsonFields> runs;
  ASSERT_TRUE(ReadRunHistory(&runs));
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]["procedure"], o.procedure);
  EXPECT_EQ(runs[0]["result"], "incomplete");
  EXPECT_EQ(runs[1]["result"], "stopped");
  EXPECT_EQ(runs[1]["front_end"], "tallybox");
}

TEST_F(RunHistoryTest, ResultWords) {
  struct Case {
    int status;
    bool stopped;
    const char* word;
  };
  const Case cases[] = {{0, false, "ok"},       {1, false, "failed"},   {1, true, "stopped"},
                        {3, false, "mismatch"}, {4, false, "incomplete"}, {2, false, "failed"}};
  for (const Case& c : cases) EXPECT_STREQ(RunResultWord(c.status, c.stopped), c.word) << c.status;
}

TEST_F(RunHistoryTest, KeepsTheLastThousandRunsAndSkipsLinesThatAreNoObject) {
  std::string text = "not json\n";
  for (int i = 0; i < 1002; ++i) text += "{\"n\":" + std::to_string(i) + "}\n";
  PutHostFile("home/history.jsonl", text);
  ASSERT_TRUE(AppendRunHistory(OutcomeOfRun("test", 0, RunTally{}, 0), "tlbx"));
  std::vector<JsonFields> runs;
  ASSERT_TRUE(ReadRunHistory(&runs));
  ASSERT_EQ(runs.size(), 1000u);
  // There are 1003 objects with the appended run; the last 1000 begin at number 3, since 0, 1 and
  // 2 fall out and the first line is no object.
  EXPECT_EQ(runs.front()["n"], "3");
  EXPECT_EQ(runs.back()["command"], "test");
}

}  // namespace
