/*
 * Closes a command that began a run: it builds one outcome from the status, the tally and the run
 * time, then hands it to the JSON summary, the run history and, for procedure runs, the desktop
 * notice. Failures in the last two do not change the command's status.
 */
#include "cli/finished_run.h"

#include <cstdio>
#include <cstring>

#include "backup/backup_job.h"
#include "cli/desktop_notification.h"
#include "cli/translation.h"
#include "inspect/view_test_job.h"
#include "platform/code_page.h"
#include "procedures/procedure_notice.h"
#include "procedures/procedure_run.h"
#include "restore/restore_job.h"
#include "settings/settings.h"
#include "shell/run_history.h"
#include "shell/run_outcome.h"

std::string RunProcedurePath;
std::string RunSaveSetPath;
int32_t RunNotifyChoice = -1;

void FinishRun(const char* command, int status, TerminalHost& host) {
  if (!host.RunBegun()) return;
  RunOutcome outcome = OutcomeOfRun(command, status, TheRunTally, host.RunSeconds());
  // A path set by the command itself goes before the engine's records. The final else reads the
  // view and test record, so a command that keeps its job elsewhere must set RunSaveSetPath.
  if (!RunSaveSetPath.empty()) {
    outcome.saveSet = RunSaveSetPath;
  } else if (strcmp(command, "backup") == 0) {
    outcome.saveSet = OutcomePath(TheBackupJob.saveSetName);
  } else if (strcmp(command, "restore") == 0) {
    if (TheRestoreRunRecord.job != nullptr) outcome.saveSet = OutcomePath(TheRestoreRunRecord.job->saveSetName);
  } else if (strcmp(command, "run") == 0) {
    outcome.procedure = RunProcedurePath;
    outcome.recipe = AnsiToUtf8Lossy(FirstRecipeNotDone);
  } else {
    outcome.saveSet = OutcomePath(TheViewTestJob.saveSetName);
  }
  host.JsonSummary(outcome);
  if (!AppendRunHistory(outcome, "tlbx")) {
    fprintf(stderr, "tlbx: %s\n", Tr("the run history in the settings folder could not be written"));
  }
  if (strcmp(command, "run") == 0 &&
      ProcedureNoticeWanted(RunNotifyChoice >= 0 ? RunNotifyChoice : Notify, outcome)) {
    SendDesktopNotification(ProcedureNoticeOf(outcome));
  }
}
