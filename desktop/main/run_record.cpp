#include "desktop/main/run_record.h"

#include <cstring>
#include <mutex>

#include "backup/backup_job.h"
#include "desktop/main/desktop_notification.h"
#include "inspect/view_test_job.h"
#include "platform/code_page.h"
#include "procedures/procedure_notice.h"
#include "procedures/procedure_run.h"
#include "restore/restore_job.h"
#include "settings/settings.h"
#include "shell/run_history.h"
#include "shell/run_outcome.h"

namespace {

// Written on the UI thread before the worker starts, read by the worker.
std::mutex g_mutex;
std::string g_procedure;
bool g_unattended = false;

// As tlbx's exit status: 1 unless complete, 3 with mismatches, 4 with
// something left undone.
int StatusOf(int result, int64_t mismatches) {
  if (result != 1) return 1;
  if (mismatches > 0) return 3;
  return ShortfallTotal(TheRunTally) > 0 ? 4 : 0;
}

}  // namespace

void SetNextProcedureRun(const char* windowsPath, bool unattended) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_procedure = OutcomePath(windowsPath);
  g_unattended = unattended;
}

void RecordRun(const char* command, int result, int64_t mismatches, RunClock::time_point began) {
  const double seconds = std::chrono::duration<double>(RunClock::now() - began).count();
  RunOutcome outcome = OutcomeOfRun(command, StatusOf(result, mismatches), TheRunTally, seconds);
  bool unattended = false;
  if (strcmp(command, "backup") == 0) {
    outcome.saveSet = OutcomePath(TheBackupJob.saveSetName);
  } else if (strcmp(command, "restore") == 0) {
    outcome.saveSet = OutcomePath(TheRestoreJob.saveSetName);
  } else if (strcmp(command, "run") == 0) {
    std::lock_guard<std::mutex> lock(g_mutex);
    outcome.procedure = g_procedure;
    outcome.recipe = AnsiToUtf8Lossy(FirstRecipeNotDone);
    unattended = g_unattended;
    g_unattended = false;
  } else {
    outcome.saveSet = OutcomePath(TheViewTestJob.saveSetName);
  }
  // A history that cannot be written leaves the run as it ended; the
  // information window has said how it went.
  AppendRunHistory(outcome, "tallybox");
  if (unattended && ProcedureNoticeWanted(Notify, outcome)) SendDesktopNotification(ProcedureNoticeOf(outcome));
}
