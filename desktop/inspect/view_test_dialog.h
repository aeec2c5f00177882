// VIEWTEST: asks for the save set a view, test or index-list creation
// reads. Shows the job's title; stores the name and the do-not-wait flag
// only on the run button. Modal; 1 (run) or 2 (cancelled, job unchanged).
#pragma once
#include <QWidget>

#include "inspect/view_test_job.h"

int ChooseSaveSet(QWidget* owner, ViewTestJob& job);
