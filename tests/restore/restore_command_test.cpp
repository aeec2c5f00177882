/*
 * Checks the step before a run: PrepareRestoreRun and PrepareViewTestRun fill a run record, switch
 * the commands off, open their windows and return the worker to start, which these tests compare
 * by address and never call. OrderHost logs the host calls made on the way and still passes them
 * to TestHost, so one host answers for both the order and the field texts.
 */
#include "restore/restore_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inspect/view_test_command.h"
#include "inspect/view_test_run.h"
#include "restore/index_restore_worker.h"
#include "restore/restore_run.h"
#include "tests/support/engine_test.h"
#include "tests/support/test_host.h"

namespace {

// The order in which a command's preparation reaches the host.
class OrderHost : public TestHost {
 public:
  std::vector<std::string> order;
  void InfoOpen(Window owner) override {
    order.push_back("InfoOpen");
    TestHost::InfoOpen(owner);
  }
  void StatOpen(StatDialog which, Window owner) override {
    order.push_back(which == StatDialog::kLoad ? "LoadStatOpen" : which == StatDialog::kVt ? "VtStatOpen" : "SaveStatOpen");
    TestHost::StatOpen(which, owner);
  }
  void SendToMain(Window owner, uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    // Other messages pass through unlogged; the value goes into the text, so a wparam of 0 reads
    // "commands 0".
    if (message == UM_ENABLECOMMANDS) order.push_back("commands " + std::to_string(wparam));
    TestHost::SendToMain(owner, message, wparam, lparam);
  }
};

Window const kOwner = reinterpret_cast<Window>(0x1234);

class PrepareRunTest : public EngineTest {};

TEST_F(PrepareRunTest, RestoreOpensItsWindowsAndNamesTheWorker) {
  OrderHost host;
  RestoreJob job{};
  RestoreRunRecord record{};
  // Counts as an earlier run could leave them: their sum of 27 must drop to 0.
  record.mismatches = record.restored = record.skipped = 9;
  EXPECT_EQ(PrepareRestoreRun(kOwner, job, record), &FullRestoreWorker);
  EXPECT_EQ(host.order, (std::vector<std::string>{"commands 0", "InfoOpen", "LoadStatOpen"}));
  EXPECT_EQ(record.owner, kOwner);
  EXPECT_EQ(record.job, &job);
  EXPECT_EQ(record.mismatches + record.restored + record.skipped, 0u);
  job.flags = RJ_INDEX_RESTORE;
  EXPECT_EQ(PrepareRestoreRun(kOwner, job, record), &IndexRestoreWorker);
}

TEST_F(PrepareRunTest, ViewAndTestTakeTheirTitles) {
  struct Case {
    InspectCommand command;
    int title;
    ViewTestWorkerFunction worker;
  } cases[] = {{InspectCommand::kView, 39, &ViewWorker}, {InspectCommand::kTest, 40, &TestWorker}};
  for (const Case& c : cases) {
    // A host per case, so that the log starts empty.
    OrderHost host;
    ViewTestJob job{};
    // Set before the preparation, which is expected to show the title in field 0 of the window.
    SetViewTestTitle(c.command, job);
    EXPECT_STREQ(job.title, msg(c.title));
    ViewTestRunRecord record{};
    record.mismatches = 3;
    EXPECT_EQ(PrepareViewTestRun(kOwner, c.command, job, record), c.worker);
    EXPECT_EQ(host.order, (std::vector<std::string>{"commands 0", "InfoOpen", "VtStatOpen"}));
    EXPECT_EQ(host.FieldText(StatDialog::kVt, 0), msg(c.title));
    EXPECT_EQ(record.owner, kOwner);
    EXPECT_EQ(record.job, &job);
    EXPECT_EQ(record.mismatches, 0u);
  }
}

}  // namespace
