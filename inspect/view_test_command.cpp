/*
 * Chooses title and worker for a view or test and prepares the record and windows, leaving the
 * start to the caller.
 */
#include "inspect/view_test_command.h"

#include "inspect/view_test_run.h"
#include "shell/message_ids.h"
#include "shell/stat_fields.h"

namespace {
MessageId TitleMessage(InspectCommand command) {
  return command == InspectCommand::kView ? kMsgTitleView : kMsgTitleTest;
}
}  // namespace

void SetViewTestTitle(InspectCommand command, ViewTestJob& job) {
  job.title = msg(TitleMessage(command));
}

ViewTestWorkerFunction PrepareViewTestRun(Window window, InspectCommand command, ViewTestJob& job,
                                          ViewTestRunRecord& record) {
  // The worker sends the matching 1 when it ends, so the returned function has to be run.
  SendMessageToMain(window, UM_ENABLECOMMANDS, 0);
  record.owner = window;
  // Only the address is kept: job must outlive the run.
  record.job = &job;
  record.mismatches = 0;
  InfoOpen(window);
  VtStatOpen(window);
  VtStatText(kVtStatTitle, msg(TitleMessage(command)));
  return command == InspectCommand::kView ? ViewWorker : TestWorker;
}
