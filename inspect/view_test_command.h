// The view and test commands around their VIEWTEST dialog, without
// windows: the dialog code and tlbx both come through here.
#pragma once
#include "inspect/view_test_job.h"
#include "shell/run_services.h"

enum class InspectCommand { kView, kTest };
using ViewTestWorkerFunction = int (*)(ViewTestRunRecord*);

// Before the dialog: the job's title becomes message 2039 (view) or 2040
// (test).
void SetViewTestTitle(InspectCommand command, ViewTestJob& job);
// After the dialog confirmed: sends UM_ENABLECOMMANDS(0), fills the record
// {window, &job}, opens the information window and VTSTAT with the
// command's title, and returns the worker (ViewWorker or TestWorker) the
// caller then starts with the record.
ViewTestWorkerFunction PrepareViewTestRun(Window window, InspectCommand command, ViewTestJob& job,
                                          ViewTestRunRecord& record);
