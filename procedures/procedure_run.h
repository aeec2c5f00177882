// Running the loaded procedure: every recipe's files selected and backed
// up in list order, without questions, stopping at the first recipe whose
// backup does not complete.
#pragma once

#include <string>

#include "shell/run_services.h"

// The title (ANSI) of the first recipe of the last run that failed or
// left something undone; empty when every recipe completed. Written by
// the worker, read after it returned.
extern std::string FirstRecipeNotDone;

// The thread body: lines 2092, 2090, then 2023 (nothing to back up, the
// next recipe follows) or 2091 and the recipe's backup, then 2093, or
// message 2027 and the end of the run. A recipe whose source does not
// exist or is no directory gets line 2149 and fails; the next follows.
// Posts UM_PROCEDUREEND last. Returns 1 when every recipe ended with 2093
// or 2023, else 2.
int ProcedureWorker(Window main);

// The start of a run before the worker (the caller has disabled its
// commands): information window open and cleared, SAVESTAT open with
// Cancel disabled, line 2044.
void BeginProcedureRun(Window main);
// The end of a run on UM_PROCEDUREEND: Close of the information window
// enabled, SAVESTAT closed. Returns 1 when the application is to quit
// (QuitAfterProcedure), else 0; the caller enables its commands.
int EndProcedureRun();

// Begin, worker and end on the calling thread: the worker's result.
int RunProcedure(Window main);
